#include "gauge_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host_vocabulary.h"
#include "raster.h"
#include "text_renderer.h"

namespace panelsim {
namespace {

// Far beyond any gauge; a tree this deep or this large has a cycle.
constexpr int MaxDepth = 256;
constexpr int MaxElements = 65536;

const ElementDrawState AtRest{};

// Coordinates beyond this put an element far off any gauge; they are not drawn, which also
// keeps every sum of coordinates and sizes well inside int.
constexpr std::int32_t FarOff = 1 << 20;

bool near(gauge::PixelPoint p) { return p.x >= -FarOff && p.x <= FarOff && p.y >= -FarOff && p.y <= FarOff; }

bool drawable(const gauge::ElementHeader& element) {
  if (!near(element.position) || !near(element.pivot)) return false;
  if (element.kind == gauge::KindString) {
    const auto& box = reinterpret_cast<const gauge::StringElement&>(element).box_size;
    return box.x >= 0 && box.y >= 0 && near(box);
  }
  return true;
}

int brightness_fixed(double brightness) {
  if (!std::isfinite(brightness)) return 256;
  return static_cast<int>(std::lround(std::clamp(brightness, 0.0, 1.0) * 256.0));
}

}  // namespace

struct GaugeRenderer::Frame {
  const GaugeDrawInput& input;
  RgbaImage& target;
  int dimmed;         // brightness of elements without DrawBright, 0 to 256
  bool root_grounds;  // the root image covers the target, which has not been cleared
};

GaugeRenderer::GaugeRenderer() = default;
GaugeRenderer::~GaugeRenderer() = default;

void GaugeRenderer::draw(const GaugeDrawInput& input, RgbaImage& target) {
  if (!input.root) throw DrawError("gauge has no root element");
  if (input.root->bitmap_id < 0) throw DrawError("root element has no bitmap");
  const PaletteImage& root = bitmaps_.image(input.bitmap, input.root->bitmap_id);
  target.width = root.width;
  target.height = root.height;
  // A shown static root at the origin is the ground itself: it replaces clearing to black.
  const bool root_grounds = input.root->kind == gauge::KindStaticImage && input.root->position.x == 0 &&
                            input.root->position.y == 0 && drawable(*input.root) &&
                            !(input.root->draw_flags & gauge::DrawHidden) &&
                            !(input.blanked && input.blanked(input.root));
  if (root_grounds) {
    target.pixels.resize(static_cast<size_t>(root.width) * root.height);
  } else {
    target.pixels.assign(static_cast<size_t>(root.width) * root.height, rgba(0, 0, 0));
  }
  visited_ = 0;
  draw_tree(Frame{input, target, brightness_fixed(input.brightness), root_grounds}, input.root, 0);
}

void GaugeRenderer::draw_tree(const Frame& frame, const gauge::ElementHeader* element, int depth) {
  if (depth > MaxDepth || ++visited_ > MaxElements) throw DrawError("element tree is cyclic or too large");
  const bool blanked = frame.input.blanked && frame.input.blanked(element);
  if (!(element->draw_flags & gauge::DrawHidden) && !blanked) draw_element(frame, *element);
  if (!element->children) return;
  for (gauge::ElementHeader* const* child = element->children; *child; ++child) draw_tree(frame, *child, depth + 1);
}

void GaugeRenderer::draw_element(const Frame& frame, const gauge::ElementHeader& element) {
  if (!drawable(element)) return;
  const bool keyed = element.draw_flags & gauge::DrawTransparent;
  const int bright = (element.draw_flags & gauge::DrawBright) ? 256 : frame.dimmed;
  const ElementDrawState* state = frame.input.state ? frame.input.state(&element) : nullptr;
  if (!state) state = &AtRest;
  const BitmapSource& source = frame.input.bitmap;

  switch (element.kind) {
    case gauge::KindStaticImage: {
      const Texture& image = bitmaps_.texture(source, element.bitmap_id, keyed, bright);
      if (frame.root_grounds && &element == frame.input.root) {
        draw_ground(frame.target, image);
      } else {
        draw_texture(frame.target, image, element.position);
      }
      break;
    }
    case gauge::KindNeedle:
      if (!std::isfinite(state->needle_degrees)) break;
      draw_turned(frame.target, bitmaps_.texture(source, element.bitmap_id, true, bright), element.position,
                  element.pivot, std::fmod(state->needle_degrees, 360.0));
      break;
    case gauge::KindIcon: {
      const auto& icon = reinterpret_cast<const gauge::IconElement&>(element);
      const std::int32_t last = std::max(1, icon.image_count) - 1;
      const std::int32_t shown = std::clamp(icon.source.value.whole, 0, last);
      draw_texture(frame.target, bitmaps_.texture(source, element.bitmap_id + gauge::ImageStep * shown, keyed, bright),
                   element.position);
      break;
    }
    case gauge::KindMovingImage: {
      const auto& drum = reinterpret_cast<const gauge::MovingImageElement&>(element);
      const Texture& strip = bitmaps_.texture(source, element.bitmap_id, keyed, bright);
      const PaletteImage& mask = bitmaps_.image(source, element.bitmap_id + gauge::ImageStep);
      const StripPlacement placement =
          place_strip(strip.width, strip.height, mask.width, mask.height, drum, state->moving_x, state->moving_y);
      draw_windowed(frame.target, strip, bitmaps_.window(source, element.bitmap_id + gauge::ImageStep),
                    element.position, placement);
      break;
    }
    case gauge::KindString:
      draw_string(frame, reinterpret_cast<const gauge::StringElement&>(element), bright);
      break;
    default:
      break;  // no other kind is drawn
  }
}

void GaugeRenderer::draw_string(const Frame& frame, const gauge::StringElement& element, int brightness256) {
  auto dim = [brightness256](std::uint32_t colour) {
    const Rgba c = from_colorref(colour);
    auto d = [&](std::uint32_t v) { return (v * static_cast<std::uint32_t>(brightness256)) >> 8; };
    return rgba(d(red_of(c)), d(green_of(c)), d(blue_of(c)));
  };
  TextStyle style;
  style.face.assign(element.font_name, strnlen(element.font_name, sizeof element.font_name));
  style.weight = element.font_weight;
  style.colour = dim(element.text_colour);
  style.back = dim(element.back_colour);
  // A keyed box with a black ground lets the picture under it show.
  style.fill_back = !((element.header.draw_flags & gauge::DrawTransparent) && (element.back_colour & 0xFFFFFF) == 0);
  style.format = element.text_format;

  text_buffer_.clear();
  if (element.text && element.max_chars > 0) {
    append_windows_text(text_buffer_, {element.text, strnlen(element.text, static_cast<size_t>(element.max_chars))});
  }
  if (!text_) text_ = std::make_unique<TextRenderer>();
  const TextBox box{element.header.position.x, element.header.position.y, element.box_size.x, element.box_size.y};
  text_->draw(frame.target, box, text_buffer_, style);
}

RgbaImage draw_gauge(const GaugeDrawInput& input) {
  GaugeRenderer renderer;
  RgbaImage image;
  renderer.draw(input, image);
  return image;
}

}  // namespace panelsim
