// One window of a panel.cfg made ready to run and draw: its modules and background found, and
// the rule that gives each gauge its box on the panel.
//
// Window size in panel pixels: the background bitmap's size; without a bitmap, size_mm (a
// pop-up window's design size), then pixel_size; without either, the extent of its gauges' boxes from (0, 0).
// position and visible place the window on the simulator's screen; they do not change what is
// drawn inside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/plan.h"
#include "draw/panel_layout.h"
#include "panel_cfg/panel_config.h"

namespace panelsim {

struct PanelWindowLayout {
  std::string config_path;
  PanelWindow window;
  std::string background;                 // the bitmap's path, "" when the window has none or it is missing
  std::vector<std::string> module_paths;  // per gauge line, in order; "" for a module not found
  std::vector<std::string> searched;      // the folders modules were looked for in, in order
  std::vector<PanelNote> warnings;        // what is missing: a module (the line is a placeholder), the bitmap
};

// The window numbered `number` of `config`, with modules looked for in the panel.cfg's folder,
// then in each of `gauge_directories`; the bitmap beside the panel.cfg or in its panel folder.
// What is not found is a warning; only a window that is not there throws PanelConfigError.
PanelWindowLayout lay_out_window(const PanelConfig& config, int number,
                                 const std::vector<std::string>& gauge_directories);

// The window's gauges that run, as a plan places them: each line whose module was found, named
// by its key (gauge00, ...), with its module's file, at its line's x, y. The others are placeholders.
std::vector<PlanGauge> window_gauges(const PanelWindowLayout& layout);

// Where a gauge of `own_width` x `own_height` pixels goes: its line's width and height; with a
// width alone, the height that keeps its aspect; with neither, its own size.
PanelBox gauge_box(const PanelGaugeLine& line, int own_width, int own_height);

// When a gauge line's module holds no gauge of the name the line gives (`held`: every gauge it
// holds): the warning naming the line and the module's gauges (the line is then drawn as a
// placeholder), else nullopt.
std::optional<PanelNote> wrong_gauge_name(const PanelWindowLayout& layout, std::size_t index,
                                          const std::vector<std::string>& held);

}  // namespace panelsim
