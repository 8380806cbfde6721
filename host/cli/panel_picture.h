// Pictures of the panel for `render` and `replay` (native builds with the drawing library).
#pragma once

#include <string>
#include <vector>

#include "panel.h"
#include "rgba_image.h"

namespace panelsim {

// The panel's size around its gauges, when the scenario gives none.
std::pair<int, int> panel_extent(const Panel& panel);

// Every gauge drawn in its current state, placed at its panel position.
RgbaImage draw_panel(const Panel& panel, int width, int height);

// Throws std::runtime_error naming the file.
void save_png(const std::string& path, const RgbaImage& image);

RgbaImage make_contact_sheet(const std::vector<std::pair<std::string, RgbaImage>>& frames);

}  // namespace panelsim
