/*
 * Draws a panel by rendering each gauge to its own picture and composing these at the gauges'
 * positions, and hands finished pictures on to the PNG writer and the contact sheet.
 */
#include "panel_picture.h"

#include <algorithm>

#include "contact_sheet.h"
#include "gauge_renderer.h"
#include "panel_compositor.h"
#include "png_writer.h"

namespace panelsim {

// Starts at 1 by 1, so a panel without gauges still has a size; a gauge at x 100, 50 wide, gives
// width 150.
std::pair<int, int> panel_extent(const Panel& panel) {
  int w = 1, h = 1;
  for (const auto& g : panel.gauges()) {
    w = std::max(w, g->at().x + g->width());
    h = std::max(h, g->at().y + g->height());
  }
  return {w, h};
}

RgbaImage draw_panel(const Panel& panel, int width, int height) {
  std::vector<RgbaImage> pictures;
  pictures.reserve(panel.gauges().size());
  for (const auto& g : panel.gauges()) pictures.push_back(draw_gauge(g->draw_input(panel.brightness)));
  // Placements point into pictures, which must stay unchanged until compose_panel returns.
  std::vector<PanelPlacement> places;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const GaugeInstance& g = *panel.gauges()[i];
    places.push_back({&pictures[i], g.at().x, g.at().y, pictures[i].width, pictures[i].height});
  }
  return compose_panel(width, height, places);
}

void save_png(const std::string& path, const RgbaImage& image) { write_png(path, image); }

RgbaImage make_contact_sheet(const std::vector<std::pair<std::string, RgbaImage>>& frames) {
  std::vector<SheetFrame> sheet;
  for (const auto& [label, image] : frames) sheet.push_back({&image, label});
  return contact_sheet(sheet);
}

}  // namespace panelsim
