/*
 * Draws the gauges of a layout into pictures of their own and puts those together as a panel.
 * draw() renders every gauge present and returns a new picture, while draw_changes() asks a memo
 * per gauge whether its frame needs rendering and hands layers to the kept canvas, which repaints
 * only what changed. Both go through render() and share the renderers and gauge pictures, all
 * indexed by the gauge's position in the layout.
 */
#include "draw/panel_painter.h"

#include <algorithm>

#include "core/module_error.h"
#include "core/panel.h"
#include "draw/bmp_file.h"
#include "draw/gauge_renderer.h"
#include "draw/panel_compositor.h"
#include "draw/placeholder.h"
#include "draw/png_writer.h"
#include "draw/text_renderer.h"

namespace panelsim {

std::pair<int, int> panel_extent(Panel& panel) {
  int w = 1, h = 1;
  for (const GaugeView& g : panel.views()) {
    w = std::max(w, g.at.x + g.width);
    h = std::max(h, g.at.y + g.height);
  }
  return {w, h};
}

PanelPainter::PanelPainter(PanelLayout layout) : layout_(std::move(layout)) {
  if (!layout_.background.empty()) background_ = read_bmp_file(layout_.background);
  make_renderers();
}

// Only the layout and background are copied. Memos and canvas start fresh, so the copy's first
// draw_changes() composes the whole panel.
PanelPainter::PanelPainter(const PanelPainter& other) : layout_(other.layout_), background_(other.background_) {
  make_renderers();
}

// Called once from each constructor: the renderers are appended, so a second call would leave more
// of them than gauges. The other vectors get their final size here, which keeps references to
// their elements valid.
void PanelPainter::make_renderers() {
  for (std::size_t i = 0; i < layout_.gauges.size(); ++i) renderers_.push_back(std::make_unique<GaugeRenderer>());
  pictures_.resize(layout_.gauges.size());
  memos_.resize(layout_.gauges.size());
  scaled_.resize(layout_.gauges.size());
}

PanelPainter::~PanelPainter() = default;

void PanelPainter::show_placeholder(const std::string& name, const std::string& label) {
  for (LayoutGauge& g : layout_.gauges) {
    if (g.name == name) g.placeholder = label;
  }
  // A new label on an existing placeholder changes neither its layer's id nor its box, so the
  // canvas has to be told to start over.
  canvas_.forget();
}

void PanelPainter::render(std::size_t index, const GaugeFrame& frame) {
  try {
    renderers_[index]->draw(frame, pictures_[index]);
  } catch (const DrawError& e) {
    const std::string& module = layout_.gauges[index].module;
    // With no module to blame, the DrawError goes on to the caller as it is.
    if (module.empty()) throw;
    throw ModuleError(module, e.what());
  }
}

RgbaImage PanelPainter::draw(Panel& panel) { return draw(panel.views()); }

RgbaImage PanelPainter::draw(std::span<const GaugeView> views) {
  // drawn and boxes grow together: boxes[k] belongs to layout gauge drawn[k].
  std::vector<std::size_t> drawn;  // the layout's gauges that are on the panel
  std::vector<PanelBox> boxes;
  for (std::size_t i = 0; i < layout_.gauges.size(); ++i) {
    const LayoutGauge& gauge = layout_.gauges[i];
    if (!gauge.placeholder.empty()) {
      drawn.push_back(i);
      boxes.push_back(PanelLayout::placeholder_box(gauge));
      continue;
    }
    const auto view =
        std::find_if(views.begin(), views.end(), [&](const GaugeView& v) { return v.name == gauge.name; });
    if (view == views.end()) continue;  // off the panel: nothing to draw
    // Rendering comes before the box, because the box is worked out from the size of the finished
    // picture.
    render(i, view->frame);
    drawn.push_back(i);
    boxes.push_back(PanelLayout::box(gauge, pictures_[i].width, pictures_[i].height));
  }
  RgbaImage picture = background_;
  // A background sets the panel's size by itself; without one the size comes from the layout or
  // the boxes just gathered.
  if (background_.pixels.empty()) {
    const PanelExtent size = layout_.extent(boxes);
    picture = RgbaImage(std::max(0, size.width), std::max(0, size.height), layout_.ground);
  }
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const PanelBox& b = boxes[k];
    const LayoutGauge& gauge = layout_.gauges[drawn[k]];
    if (!gauge.placeholder.empty()) {
      // The text renderer is made at the first placeholder, so a panel without any never creates
      // one.
      if (!text_) text_ = std::make_unique<TextRenderer>();
      draw_placeholder(picture, {b.x, b.y, b.width, b.height}, gauge.placeholder, *text_);
    } else {
      const RgbaImage& own = pictures_[drawn[k]];
      if (own.width == b.width && own.height == b.height) {
        place_image(picture, own, b.x, b.y);  // at its own size: no copy to make
      } else {
        place_image(picture, resize_image(own, b.width, b.height), b.x, b.y);
      }
    }
  }
  return picture;
}

std::vector<PanelBox> PanelPainter::draw_changes(Panel& panel) { return draw_changes(panel.views()); }

std::vector<PanelBox> PanelPainter::draw_changes(std::span<const GaugeView> views) {
  std::vector<CanvasLayer> layers;
  std::vector<PanelBox> boxes;
  for (std::size_t i = 0; i < layout_.gauges.size(); ++i) {
    const LayoutGauge& gauge = layout_.gauges[i];
    if (!gauge.placeholder.empty()) {
      // Placeholder ids start after the gauge ids: among 3 gauges, gauge 1 has id 1 as a gauge and
      // 4 as a placeholder. The changed id makes the canvas compose everything again.
      const PanelBox box = PanelLayout::placeholder_box(gauge);
      // Its own id: a gauge turned placeholder is a layer come and one gone.
      layers.push_back(
          {layout_.gauges.size() + i, box, false, [this, &gauge, box](RgbaImage& target, const PanelBox& clip) {
             place_placeholder(gauge, box, target, clip);
           }});
      boxes.push_back(box);
      continue;
    }
    const auto view =
        std::find_if(views.begin(), views.end(), [&](const GaugeView& v) { return v.name == gauge.name; });
    if (view == views.end()) continue;
    const bool redrawn = memos_[i].changed(view->frame, view->load);
    if (redrawn) {
      try {
        render(i, view->frame);
      } catch (...) {
        memos_[i].forget();  // drawn again at the next call, not taken as drawn
        throw;
      }
    }
    const PanelBox box = PanelLayout::box(gauge, pictures_[i].width, pictures_[i].height);
    const bool own_size = box.width == pictures_[i].width && box.height == pictures_[i].height;
    // The scaled copy stays good until the next rendering, since the box's size depends only on
    // the layout and the picture's own size.
    if (redrawn && !own_size) scaled_[i] = resize_image(pictures_[i], box.width, box.height);
    // Both choices are stored elements, so the layer refers to a picture that outlives the
    // compose() call; a temporary here would leave it dangling.
    layers.push_back(picture_layer(i, own_size ? pictures_[i] : scaled_[i], box.x, box.y, redrawn));
    boxes.push_back(box);
  }
  const bool has_background = !background_.pixels.empty();
  const PanelExtent size = has_background ? PanelExtent{background_.width, background_.height} : layout_.extent(boxes);
  // The address of the member is passed each time, which lets the canvas recognise the background
  // as the same one.
  return canvas_.compose(layers, has_background ? &background_ : nullptr, layout_.ground, size.width, size.height);
}

// A placeholder is drawn over what is under it: onto a copy of its box, of which the clip's part
// is taken.
void PanelPainter::place_placeholder(const LayoutGauge& gauge, const PanelBox& box, RgbaImage& target,
                                     const PanelBox& clip) {
  if (!text_) text_ = std::make_unique<TextRenderer>();
  // The part of the box that lies on the target; the copy has this size and starts with the
  // target's present pixels.
  const PanelBox part = clipped(box, target.width, target.height);
  RgbaImage copy(part.width, part.height);
  for (int y = 0; y < part.height; ++y) {
    std::copy_n(target.row(part.y + y) + part.x, part.width, copy.row(y));
  }
  // Coordinates are shifted to the copy's origin. A box cut off at the left gets a negative x
  // here, so its visible part keeps its place.
  draw_placeholder(copy, {box.x - part.x, box.y - part.y, box.width, box.height}, gauge.placeholder, *text_);
  // Only the clip's share goes back: with clip.x 30 and part.x 20, copying starts at column 10.
  // Pixels outside the clip must stay untouched, as the canvas does not repaint them.
  const PanelBox shown = clipped({clip.x - part.x, clip.y - part.y, clip.width, clip.height}, part.width, part.height);
  for (int y = shown.y; y < shown.y + shown.height; ++y) {
    std::copy_n(copy.row(y) + shown.x, shown.width, target.row(part.y + y) + part.x + shown.x);
  }
}

// Both are needed: the memos so that each gauge is rendered again, the canvas so that the whole
// panel is composed again.
void PanelPainter::forget() {
  for (FrameMemo& memo : memos_) memo.forget();
  canvas_.forget();
}

void save_png(const std::string& path, const RgbaImage& image) { write_png(path, image); }

}  // namespace panelsim
