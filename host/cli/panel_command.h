// panelsim panel: one window of an aircraft's panel.cfg, run and drawn to a PNG.
#pragma once

#include <string>
#include <vector>

#include "core/plan.h"

namespace panelsim {

struct PanelRequest {
  std::string config;                   // the panel.cfg
  std::string output;                   // the PNG
  int window = 0;                       // [WindowNN]
  std::vector<std::string> gauge_dirs;  // the simulator's Gauges folders, after the panel's own
  std::vector<PlanStep> settings;       // before the first update
  long updates = 1;
  std::string runner;  // the 32-bit panelsim.exe for .gau modules ("": the usual places)
};

// Exit status: ExitBadScenario for a panel.cfg at fault (a line, a module or gauge not found, a
// background that cannot be read), ExitModuleFault, ExitOutput, as every command.
int panel_command(const PanelRequest& request);

// A frame step that checks, once the gauges are loaded, that each holds the gauge its line
// names (a label no scenario can write); the frame hook passes it to WindowPainter::check.
extern const std::string PanelCheckLabel;

}  // namespace panelsim
