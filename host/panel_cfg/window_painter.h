// Draws a panel.cfg window: the background bitmap, then each gauge in its line's order, scaled
// into its box. A gauge's clear pixels (the black of a DrawTransparent root) show what is under
// it. A line whose module or gauge is not there is drawn as a placeholder in its box.
#pragma once

#include <memory>
#include <vector>

#include "core/panel.h"
#include "draw/rgba_image.h"
#include "panel_cfg/panel_window.h"

namespace panelsim {

class GaugeRenderer;
class TextRenderer;

// What shows where a window has no bitmap and no Background_color: the ground of every other
// panel picture.
inline constexpr Rgba WindowGround = rgba(48, 48, 48);

// A placeholder's side where its line gives no size.
inline constexpr int PlaceholderSide = 64;

// Where a line with no gauge to draw goes: its line's size; a width alone makes it square.
PanelBox placeholder_box(const PanelGaugeLine& line);

class WindowPainter {
 public:
  // Reads the background; throws BitmapError "PATH: fault".
  explicit WindowPainter(const PanelWindowLayout& layout);
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // Each gauge on the panel, named by its line's key (gaugeNN), that is not the gauge its line
  // names: one warning each, and the line is drawn as a placeholder from then on.
  std::vector<PanelNote> check(Panel& panel);

  // The window in the panel's current state, gauges in their lines' order; one renderer per
  // gauge is kept between calls. A gauge that cannot be drawn throws ModuleError naming its module.
  RgbaImage draw(Panel& panel);

 private:
  PanelWindowLayout layout_;
  RgbaImage background_;
  std::vector<bool> placeholder_;  // per line
  std::vector<std::unique_ptr<GaugeRenderer>> renderers_;
  std::vector<RgbaImage> pictures_;
  std::unique_ptr<TextRenderer> text_;
};

}  // namespace panelsim
