// What a panel maker wants to know before flying: every line of a panel.cfg that the simulator
// takes in its own way or that will not show as meant. One finding per line, "FILE:LINE: what":
//   - what the reader warns of: a key given twice, a gap in the numbers (and what the simulator
//     does there), a value it ignores, a line it skips;
//   - a module not found, a module that does not load, a gauge name the module does not hold;
//   - a bitmap that is missing or of a kind the simulator cannot show (8 and 24 bits only);
//   - a gauge outside its window or reaching past its edge, a gauge overlapping another;
//   - a title with no [WindowNN] section, a section with no title;
//   - the pack installed in part: some of its four modules found, others not.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panel_cfg/panel_config.h"
#include "panel_cfg/panel_window.h"

namespace panelsim {

// What loading a module for one of its gauges shows of it: the gauges it holds and that gauge's
// own size, or why it does not load.
struct ModuleFacts {
  std::vector<std::string> gauges;  // gauge names, in the module's order
  int width = 0, height = 0;        // the gauge's own size (the first's when it holds none so named)
  std::string fault;                // "" when it loads
};
using ModuleReader = std::function<ModuleFacts(const std::string& path, const std::string& gauge)>;

// A bitmap's size, or the reason the simulator cannot show it (as `fault`).
struct BitmapFacts {
  PanelSize size;
  std::string fault;
};
using BitmapReader = std::function<BitmapFacts(const std::string& path)>;

struct PanelCheck {
  std::vector<std::string> findings;  // "FILE:LINE: what", in line order
  int windows = 0, gauges = 0;

  // "check: FILE: N findings (W windows, G gauges)", or "...: clean (...)".
  std::string summary(const std::string& path) const;
};

// The modules of the pack (scripts/dist/manifest.txt), as its panel.cfg lines name them.
const std::vector<std::string>& pack_modules();

PanelCheck check_panel(const PanelConfig& config, const std::vector<std::string>& gauge_directories,
                       const ModuleReader& modules, const BitmapReader& bitmaps);

}  // namespace panelsim
