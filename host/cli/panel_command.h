// panelsim panel: one window of an aircraft's panel.cfg, or every window, run and drawn to PNG.
#pragma once

#include <string>
#include <vector>

#include "core/plan.h"
#include "panel_cfg/panel_config.h"

namespace panelsim {

struct PanelRequest {
  std::string config;                   // the panel.cfg
  std::string output;                   // the PNG; with `all`, the folder
  int window = 0;                       // [WindowNN]
  bool all = false;                     // every window, one PNG each, and an index picture
  bool strict = false;                  // refuse on any warning, as the simulator never would
  std::vector<std::string> gauge_dirs;  // the simulator's Gauges folders, after the panel's own
  std::vector<PlanStep> settings;       // before the first update
  long updates = 1;
  std::string runner;  // the 32-bit panelsim.exe for .gau modules ("": the usual places)
};

// What the simulator takes in its own way (a missing module: drawn as a placeholder) is one
// warning line each on stderr, and the window is drawn; with `strict` the warnings are the
// refusal, ExitBadScenario. Exit status: ExitBadScenario for a panel.cfg the simulator cannot
// read either (a gauge line with no module!gauge or no x, y; no such window), ExitModuleFault,
// ExitOutput, as every command.
int panel_command(const PanelRequest& request);

// A frame step that checks, once the gauges are loaded, that each holds the gauge its line
// names (a label no scenario can write); the frame hook passes it to check_window_gauges.
extern const std::string PanelCheckLabel;

// The PNG name for a window in `panel --all`: its title with what a file name cannot hold
// replaced, windowNN for one without a title.
std::string window_file_name(const PanelWindow& window);

}  // namespace panelsim
