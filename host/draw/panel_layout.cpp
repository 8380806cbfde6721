/*
 * Works out where gauges sit on a panel and converts between panel pixels and gauge pixels. box()
 * turns a layout entry and a gauge's own size into a rectangle; places() does this for the views
 * whose names match, and gauge_at() searches that result from the top down. extent() gives the
 * panel's size from such boxes unless the layout fixes one.
 */
#include "draw/panel_layout.h"

#include <algorithm>
#include <cmath>

#include "core/panel.h"

namespace panelsim {

// A gauge 200 wide in a box 50 wide at x 100 maps panel x 110 to 10 * 200 / 50 = 40, and
// panel_x(40) gives 110 again. Integer division drops remainders, so other scales may not return
// to the same pixel.
int GaugePlace::gauge_x(int panel_x) const { return (panel_x - box.x) * width / std::max(1, box.width); }
int GaugePlace::gauge_y(int panel_y) const { return (panel_y - box.y) * height / std::max(1, box.height); }
int GaugePlace::panel_x(int gauge_x) const { return box.x + gauge_x * box.width / std::max(1, width); }
int GaugePlace::panel_y(int gauge_y) const { return box.y + gauge_y * box.height / std::max(1, height); }
bool GaugePlace::contains(int x, int y) const {
  return x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
}

const LayoutGauge* PanelLayout::find(const std::string& name) const {
  for (const LayoutGauge& g : gauges) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

PanelBox PanelLayout::box(const LayoutGauge& gauge, int own_width, int own_height) {
  PanelBox box{gauge.x, gauge.y, own_width, own_height};
  // A fixed height is used only together with a fixed width. Width 100 alone, for a gauge of 300 x
  // 200, gives a height of 67.
  if (gauge.width) {
    box.width = *gauge.width;
    box.height = gauge.height ? *gauge.height
                              : std::max(1, static_cast<int>(std::lround(static_cast<double>(*gauge.width) *
                                                                         own_height / std::max(1, own_width))));
  }
  return box;
}

PanelBox PanelLayout::placeholder_box(const LayoutGauge& gauge) {
  const int width = gauge.width.value_or(PlaceholderSide);
  return {gauge.x, gauge.y, width, gauge.height.value_or(gauge.width ? width : PlaceholderSide)};
}

PanelExtent PanelLayout::extent(const std::vector<PanelBox>& boxes) const {
  if (size) return *size;
  // Boxes reaching left of or above the origin do not enlarge the panel.
  PanelExtent around{1, 1};
  for (const PanelBox& b : boxes) {
    around.width = std::max(around.width, b.x + b.width);
    around.height = std::max(around.height, b.y + b.height);
  }
  return around;
}

std::vector<GaugePlace> PanelLayout::places(Panel& panel) const {
  const std::vector<GaugeView> views = panel.views();
  std::vector<GaugePlace> out;
  // The layout is the outer loop so that the result follows drawing order, whatever the order of
  // the views.
  for (const LayoutGauge& g : gauges) {
    for (const GaugeView& v : views) {
      if (v.name == g.name) out.push_back({g.name, box(g, v.width, v.height), v.width, v.height});
    }
  }
  return out;
}

std::optional<GaugePlace> PanelLayout::gauge_at(Panel& panel, int x, int y) const {
  const std::vector<GaugePlace> all = places(panel);
  // The last drawn gauge lies on top, so the search runs backwards.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->contains(x, y)) return *it;
  }
  return std::nullopt;
}

PanelLayout plain_layout(const std::vector<PlanGauge>& gauges, int width, int height) {
  PanelLayout layout;
  for (const PlanGauge& g : gauges) layout.gauges.push_back({g.name, g.x, g.y, std::nullopt, std::nullopt, ""});
  // Unless both sides are positive the size stays unset, and extent() measures the boxes.
  if (width > 0 && height > 0) layout.size = PanelExtent{width, height};
  return layout;
}

}  // namespace panelsim
