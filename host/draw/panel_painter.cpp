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

PanelPainter::PanelPainter(const PanelPainter& other) : layout_(other.layout_), background_(other.background_) {
  make_renderers();
}

void PanelPainter::make_renderers() {
  for (std::size_t i = 0; i < layout_.gauges.size(); ++i) renderers_.push_back(std::make_unique<GaugeRenderer>());
  pictures_.resize(layout_.gauges.size());
}

PanelPainter::~PanelPainter() = default;

void PanelPainter::show_placeholder(const std::string& name, const std::string& label) {
  for (LayoutGauge& g : layout_.gauges) {
    if (g.name == name) g.placeholder = label;
  }
}

RgbaImage PanelPainter::draw(Panel& panel) { return draw(panel.views()); }

RgbaImage PanelPainter::draw(std::span<const GaugeView> views) {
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
    try {
      renderers_[i]->draw(view->frame, pictures_[i]);
    } catch (const DrawError& e) {
      if (gauge.module.empty()) throw;
      throw ModuleError(gauge.module, e.what());
    }
    drawn.push_back(i);
    boxes.push_back(PanelLayout::box(gauge, pictures_[i].width, pictures_[i].height));
  }
  RgbaImage picture = background_;
  if (background_.pixels.empty()) {
    const PanelExtent size = layout_.extent(boxes);
    picture = RgbaImage(std::max(0, size.width), std::max(0, size.height), layout_.ground);
  }
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const PanelBox& b = boxes[k];
    const LayoutGauge& gauge = layout_.gauges[drawn[k]];
    if (!gauge.placeholder.empty()) {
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

void save_png(const std::string& path, const RgbaImage& image) { write_png(path, image); }

}  // namespace panelsim
