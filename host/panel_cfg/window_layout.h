// A panel.cfg window as the panel painter lays it out: its bitmap (or Background_color, and the
// pop-up's design size), then each gauge line's gauge, named by the line's key, in the line's
// box. A line whose module is not there is a placeholder in its box.
#pragma once

#include <vector>

#include "draw/panel_layout.h"
#include "panel_cfg/panel_window.h"

namespace panelsim {

class Panel;
class PanelPainter;

PanelLayout window_layout(const PanelWindowLayout& window);

// Each gauge on the panel, named by its line's key (gaugeNN), that is not the gauge its line
// names: one warning each, and the painter draws the line as a placeholder from then on.
std::vector<PanelNote> check_window_gauges(const PanelWindowLayout& window, Panel& panel, PanelPainter& painter);

}  // namespace panelsim
