// Where each gauge of a panel shows: a box at x, y, sized from the gauge's own size unless the
// layout fixes it, and the panel's size. The same for gauges at plain positions (a scenario's,
// module files side by side) and for a panel.cfg window, so drawing, presses and mouse areas
// all go through one rule.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/plan.h"
#include "draw/rgba_image.h"

namespace panelsim {

class Panel;

using PanelBox = PixelRect;  // where a gauge shows on the panel

struct PanelExtent {
  int width = 0, height = 0;
};

// What shows where no gauge and no bitmap draws.
inline constexpr Rgba PanelGround = rgba(48, 48, 48);

// A placeholder's side where its gauge's place gives no size.
inline constexpr int PlaceholderSide = 64;

struct LayoutGauge {
  std::string name;  // the gauge's name on the panel
  int x = 0, y = 0;
  std::optional<int> width, height;  // none: the gauge's own size; a width alone keeps its aspect
  std::string module;                // the file a fault in drawing it is put down to ("": none)
  std::string placeholder = {};      // drawn as a placeholder with this label, not as a gauge ("": a gauge)
};

// A gauge of the layout that is on the panel: its box, and its own size (the box may scale it).
struct GaugePlace {
  std::string name;
  PanelBox box;
  int width = 0, height = 0;

  // Panel pixels to the gauge's own pixels, and back, through the box's scale.
  int gauge_x(int panel_x) const;
  int gauge_y(int panel_y) const;
  int panel_x(int gauge_x) const;
  int panel_y(int gauge_y) const;
  bool contains(int panel_x, int panel_y) const;
};

struct PanelLayout {
  std::vector<LayoutGauge> gauges;  // in drawing order
  std::optional<PanelExtent> size;  // none: around the boxes from (0, 0), at least 1 x 1
  std::string background;           // a bitmap drawn first, whose size is the panel's ("": none)
  Rgba ground = PanelGround;        // where nothing draws (clear: a lone gauge keeps its transparency)

  const LayoutGauge* find(const std::string& name) const;
  // The box of a gauge of `own_width` x `own_height` pixels.
  static PanelBox box(const LayoutGauge& gauge, int own_width, int own_height);
  // The box of a placeholder: the gauge's width and height; a width alone makes it square.
  static PanelBox placeholder_box(const LayoutGauge& gauge);
  // The panel's size for these boxes, when there is no background.
  PanelExtent extent(const std::vector<PanelBox>& boxes) const;
  // Each of the layout's gauges that is on the panel, in drawing order.
  std::vector<GaugePlace> places(Panel& panel) const;
  // The gauge drawn on top at panel pixel (x, y), if any.
  std::optional<GaugePlace> gauge_at(Panel& panel, int x, int y) const;
};

// Gauges at their plan positions and own sizes, on a panel of `width` x `height` (either 0:
// around the gauges).
PanelLayout plain_layout(const std::vector<PlanGauge>& gauges, int width = 0, int height = 0);

}  // namespace panelsim
