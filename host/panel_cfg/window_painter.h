// Draws a panel.cfg window: the background bitmap, then each gauge in its line's order, scaled
// into its box. A gauge's clear pixels (the black of a DrawTransparent root) show what is under it.
#pragma once

#include <memory>
#include <vector>

#include "core/panel.h"
#include "draw/rgba_image.h"
#include "panel_cfg/panel_window.h"

namespace panelsim {

class GaugeRenderer;

// What shows where a window has no bitmap: the ground of every other panel picture.
inline constexpr Rgba WindowGround = rgba(48, 48, 48);

class WindowPainter {
 public:
  // Reads the background; throws BitmapError "PATH: fault".
  explicit WindowPainter(const PanelWindowLayout& layout);
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // The panel's gauges, named by their lines' keys (gaugeNN), hold the gauges their lines name;
  // PanelConfigError if not.
  void check(Panel& panel) const;

  // The window in the panel's current state, gauges in their lines' order; one renderer per
  // gauge is kept between calls. A gauge that cannot be drawn throws ModuleError naming its module.
  RgbaImage draw(Panel& panel);

 private:
  PanelWindowLayout layout_;
  RgbaImage background_;
  std::vector<std::unique_ptr<GaugeRenderer>> renderers_;
  std::vector<RgbaImage> pictures_;
};

}  // namespace panelsim
