/*
 * Renders each gauge of a panel to its own picture and has compose_panel() stack them at their
 * positions. Renderers and pictures are kept between calls and matched to gauges by their index in
 * the views.
 */
#include "draw/panel_picture.h"

#include <algorithm>

#include "draw/gauge_renderer.h"
#include "draw/panel_compositor.h"
#include "draw/png_writer.h"

namespace panelsim {

std::pair<int, int> panel_extent(Panel& panel) {
  int w = 1, h = 1;
  for (const GaugeView& g : panel.views()) {
    w = std::max(w, g.at.x + g.width);
    h = std::max(h, g.at.y + g.height);
  }
  return {w, h};
}

PanelPainter::PanelPainter() = default;
PanelPainter::~PanelPainter() = default;

RgbaImage PanelPainter::draw(Panel& panel, int width, int height, Rgba ground) {
  const std::vector<GaugeView> gauges = panel.views();
  while (renderers_.size() < gauges.size()) renderers_.push_back(std::make_unique<GaugeRenderer>());
  // Must come before the loop: the placements point into this vector, and resizing it later could
  // move the pictures.
  pictures_.resize(gauges.size());
  std::vector<PanelPlacement> places;
  places.reserve(gauges.size());
  for (std::size_t i = 0; i < gauges.size(); ++i) {
    renderers_[i]->draw(gauges[i].frame, pictures_[i]);
    // The box takes the picture's own size, so compose_panel() does not scale it.
    places.push_back({&pictures_[i], gauges[i].at.x, gauges[i].at.y, pictures_[i].width, pictures_[i].height});
  }
  return compose_panel(width, height, places, ground);
}

void save_png(const std::string& path, const RgbaImage& image) { write_png(path, image); }

}  // namespace panelsim
