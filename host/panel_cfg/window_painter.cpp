#include "panel_cfg/window_painter.h"

#include "core/module_error.h"
#include "draw/bmp_file.h"
#include "draw/gauge_renderer.h"
#include "draw/panel_compositor.h"

namespace panelsim {
WindowPainter::WindowPainter(const PanelWindowLayout& layout) : layout_(layout) {
  if (!layout.background.empty()) background_ = read_bmp_file(layout.background);
}

WindowPainter::~WindowPainter() = default;

namespace {

// The panel's view of each line's gauge, in line order; null for a line the panel lacks.
std::vector<const GaugeView*> by_line(const PanelWindowLayout& layout, const std::vector<GaugeView>& views) {
  std::vector<const GaugeView*> found(layout.window.gauges.size(), nullptr);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::string key = layout.window.gauges[i].key();
    for (const GaugeView& v : views) {
      if (v.name == key) found[i] = &v;
    }
  }
  return found;
}

}  // namespace

void WindowPainter::check(Panel& panel) const {
  const std::vector<GaugeView> views = panel.views();
  const std::vector<const GaugeView*> lines = by_line(layout_, views);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i]) check_gauge_name(layout_, i, lines[i]->gauge_name);
  }
}

RgbaImage WindowPainter::draw(Panel& panel) {
  const std::vector<GaugeView> views = panel.views();
  const std::vector<const GaugeView*> lines = by_line(layout_, views);
  while (renderers_.size() < lines.size()) renderers_.push_back(std::make_unique<GaugeRenderer>());
  pictures_.resize(lines.size());
  std::vector<PanelBox> boxes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i])
      throw ModuleError(layout_.module_paths.at(i), "not on the panel as " + layout_.window.gauges[i].key());
    try {
      renderers_[i]->draw(lines[i]->frame, pictures_[i]);
    } catch (const DrawError& e) {
      throw ModuleError(layout_.module_paths.at(i), e.what());
    }
    boxes.push_back(gauge_box(layout_.window.gauges[i], pictures_[i].width, pictures_[i].height));
  }
  RgbaImage window = background_;
  if (layout_.background.empty()) {
    const PanelSize size = size_without_background(layout_.window, boxes);
    window = RgbaImage(size.width, size.height, WindowGround);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PanelBox& b = boxes[i];
    place_image(window, resize_image(pictures_[i], b.width, b.height), b.x, b.y);
  }
  return window;
}

}  // namespace panelsim
