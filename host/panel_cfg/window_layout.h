// A panel.cfg window as the panel painter lays it out: its bitmap (or Background_color, and the
// pop-up's design size), then each gauge line's gauge, named by the line's key, in the line's
// box. A line whose module is not there is a placeholder in its box.
#pragma once

#include <string>
#include <vector>

#include "draw/panel_layout.h"
#include "panel_cfg/panel_window.h"

namespace panelsim {

class PanelPainter;

PanelLayout window_layout(const PanelWindowLayout& window);

// A line whose module holds no gauge of the name after its `!`, kept off the panel: its key
// (gaugeNN) and the gauges the module does hold.
struct UnheldGauge {
  std::string key;
  std::vector<std::string> held;
};

// One warning for each such line, and the painter draws it as a placeholder from then on.
std::vector<PanelNote> check_window_gauges(const PanelWindowLayout& window, const std::vector<UnheldGauge>& unheld,
                                           PanelPainter& painter);

}  // namespace panelsim
