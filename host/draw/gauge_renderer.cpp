/*
 * Draws a gauge's elements one over another, in list order, onto an image sized from the root
 * bitmap. `draw` checks the frame, settles what lies under the elements and hands each visible one
 * to `draw_element`, which picks the drawing routine by the element's kind. Pictures come from the
 * bitmap cache already keyed and dimmed, while text has its colours dimmed in `draw_string` before
 * the text renderer gets it. The cache, text renderer and text buffer are shared from call to
 * call, so one renderer cannot serve two threads at once.
 */
#include "draw/gauge_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/element_kinds.h"
#include "draw/raster.h"
#include "draw/text_renderer.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

// Coordinates beyond this put an element far off any gauge; they are not drawn, which also
// keeps every sum of coordinates and sizes well inside int.
constexpr std::int32_t FarOff = 1 << 20;

bool near(gauge::PixelPoint p) { return p.x >= -FarOff && p.x <= FarOff && p.y >= -FarOff && p.y <= FarOff; }

// An element that fails here is skipped without an error. Position and pivot are tested for every
// kind; a text box must also have no negative side, which `near` alone would let through down to
// -FarOff.
bool drawable(const ElementDescription& element) {
  if (!near(element.position) || !near(element.pivot)) return false;
  if (const auto* string = std::get_if<StringDescription>(&element.kind)) {
    return string->box_size.x >= 0 && string->box_size.y >= 0 && near(string->box_size);
  }
  return true;
}

// Brightness as a fraction of 256, so that multiplying and shifting right by 8 leaves a colour
// unchanged at full brightness: 0.5 gives 128, 1.7 is held to 256. NaN or infinity counts as full
// brightness, and is caught first because lround has no usable result for NaN.
int brightness_fixed(double brightness) {
  if (!std::isfinite(brightness)) return 256;
  return static_cast<int>(std::lround(std::clamp(brightness, 0.0, 1.0) * 256.0));
}

}  // namespace

// Holds references to the caller's frame and image, so it must not outlive the `draw` call that
// builds it.
struct GaugeRenderer::Frame {
  const GaugeFrame& gauge;
  RgbaImage& target;
  int dimmed;         // brightness of elements without DrawBright, 0 to 256
  bool root_grounds;  // the root image covers the target, which has not been cleared
};

GaugeRenderer::GaugeRenderer() = default;
GaugeRenderer::~GaugeRenderer() = default;

void GaugeRenderer::draw(const GaugeFrame& gauge, RgbaImage& target) {
  if (gauge.elements.empty()) throw DrawError("gauge has no root element");
  // The loop below reads both lists with one index, so unequal lengths would run past the end of
  // the states.
  if (gauge.states.size() != gauge.elements.size()) throw DrawError("gauge has a state for each element but not all");
  const ElementDescription& root_element = gauge.elements.front();
  if (root_element.bitmap_id < 0) throw DrawError("root element has no bitmap");
  const PaletteImage& root = bitmaps_.image(gauge.bitmap, root_element.bitmap_id);
  target.width = root.width;
  target.height = root.height;
  // A shown static root at the origin is the ground itself: it replaces clearing to black.
  const bool root_grounds = std::holds_alternative<StaticImageDescription>(root_element.kind) &&
                            root_element.position.x == 0 && root_element.position.y == 0 && drawable(root_element) &&
                            gauge.states.front().visible();
  // The resize can leave the previous frame's pixels in place, which is right only because the
  // root is drawn first and over all of them. Hence the condition also asks for `drawable` and
  // `visible`: a skipped root would leave the old picture showing.
  if (root_grounds) {
    target.pixels.resize(static_cast<size_t>(root.width) * root.height);
  } else {
    // A DrawTransparent root leaves the panel under it to show wherever nothing is drawn.
    const bool clear = gauge.states.front().draw_flags & gauge::DrawTransparent;
    target.pixels.assign(static_cast<size_t>(root.width) * root.height, clear ? rgba(0, 0, 0, 0) : rgba(0, 0, 0));
  }
  const Frame frame{gauge, target, brightness_fixed(gauge.brightness), root_grounds};
  for (std::size_t i = 0; i < gauge.elements.size(); ++i) {
    if (gauge.states[i].visible()) draw_element(frame, gauge.elements[i], gauge.states[i], i == 0);
  }
}

void GaugeRenderer::draw_element(const Frame& frame, const ElementDescription& element, const ElementState& state,
                                 bool is_root) {
  if (!drawable(element)) return;
  const bool keyed = state.draw_flags & gauge::DrawTransparent;
  const int bright = (state.draw_flags & gauge::DrawBright) ? 256 : frame.dimmed;
  const BitmapSource& source = frame.gauge.bitmap;

  std::visit(Overloaded{
                 [&](const StaticImageDescription&) {
                   const Texture& image = bitmaps_.texture(source, element.bitmap_id, keyed, bright);
                   if (frame.root_grounds && is_root) {
                     draw_ground(frame.target, image);
                   } else {
                     draw_texture(frame.target, image, element.position);
                   }
                 },
                 [&](const NeedleDescription&) {
                   // A needle without a finite angle is left out of the frame. For the others fmod
                   // keeps the sign while dropping whole turns: 725 becomes 5 and -450 becomes
                   // -90.
                   if (!std::isfinite(state.needle_degrees)) return;
                   draw_turned(frame.target, bitmaps_.texture(source, element.bitmap_id, true, bright),
                               element.position, element.pivot, std::fmod(state.needle_degrees, 360.0));
                 },
                 [&](const IconDescription& icon) {
                   // A count of zero or less is treated as one image, which keeps the clamp's
                   // upper bound from falling below 0. With 4 images, a state of 9 shows image 3
                   // and a state of -1 shows image 0.
                   const std::int32_t last = std::max(1, icon.image_count) - 1;
                   const std::int32_t shown = std::clamp(state.icon_image, 0, last);
                   draw_texture(frame.target,
                                bitmaps_.texture(source, element.bitmap_id + gauge::ImageStep * shown, keyed, bright),
                                element.position);
                 },
                 [&](const MovingImageDescription& drum) {
                   const Texture& strip = bitmaps_.texture(source, element.bitmap_id, keyed, bright);
                   // The mask is the bitmap one ImageStep after the strip; its size goes into the
                   // placement and its window limits where the strip shows. `strip` is used after
                   // these further look-ups, so the cache has to keep earlier references valid.
                   const PaletteImage& mask = bitmaps_.image(source, element.bitmap_id + gauge::ImageStep);
                   const StripPlacement placement = place_strip(strip.width, strip.height, mask.width, mask.height,
                                                                drum, state.moving_x, state.moving_y);
                   draw_windowed(frame.target, strip, bitmaps_.window(source, element.bitmap_id + gauge::ImageStep),
                                 element.position, placement);
                 },
                 [&](const StringDescription& string) { draw_string(frame, element, string, state, bright); },
             },
             element.kind);
}

void GaugeRenderer::draw_string(const Frame& frame, const ElementDescription& element, const StringDescription& string,
                                const ElementState& state, int brightness256) {
  // Scales each channel by brightness256 / 256, rounding down: 200 at 128 gives 25600 >> 8 = 100.
  auto dim = [brightness256](std::uint32_t colour) {
    const Rgba c = from_colorref(colour);
    auto d = [&](std::uint32_t v) { return (v * static_cast<std::uint32_t>(brightness256)) >> 8; };
    return rgba(d(red_of(c)), d(green_of(c)), d(blue_of(c)));
  };
  TextStyle style;
  style.face = string.font_name;
  style.weight = string.font_weight;
  style.colour = dim(string.text_colour);
  // Whether the ground counts as black is judged from the undimmed colour's low 24 bits, so a
  // coloured ground dimmed to black is still filled.
  style.back = dim(string.back_colour);
  // A keyed box with a black ground lets the picture under it show.
  style.fill_back = !((state.draw_flags & gauge::DrawTransparent) && (string.back_colour & 0xFFFFFF) == 0);
  style.format = string.text_format;

  text_buffer_.clear();
  // The limit counts chars of the stored text before conversion, so "ABCDE" with a limit of 3
  // passes on "ABC". The test also keeps a negative limit from becoming a huge size_t; the box is
  // then drawn with empty text.
  if (string.max_chars > 0) {
    const std::string_view text(state.text);
    append_windows_text(text_buffer_, text.substr(0, std::min(text.size(), static_cast<size_t>(string.max_chars))));
  }
  // Made at the first text element, so a gauge without text never builds one.
  if (!text_) text_ = std::make_unique<TextRenderer>();
  const TextBox box{element.position.x, element.position.y, string.box_size.x, string.box_size.y};
  text_->draw(frame.target, box, text_buffer_, style);
}

// For a single picture: the bitmaps and fonts loaded for it go with the local renderer, so
// repeated frames are better drawn through one GaugeRenderer.
RgbaImage draw_gauge(const GaugeFrame& gauge) {
  GaugeRenderer renderer;
  RgbaImage image;
  renderer.draw(gauge, image);
  return image;
}

}  // namespace panelsim
