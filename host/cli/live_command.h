// `panelsim live`: the panel of a scenario or of module files, served to a browser.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"

namespace panelsim {

struct LiveCommand {
  std::vector<std::string> inputs;  // one SCENARIO (.yaml) or PANEL_CFG (.cfg), or MODULE files / names
  int window = 0;                   // of a PANEL_CFG: [WindowNN]
  bool strict = false;              // a PANEL_CFG's warnings refuse it, as for `panel --strict`
  ModuleSearch search;
  std::string address = "127.0.0.1";
  int port = 0;  // 0: a free one
  double rate = 18;
  std::string trace_path;
  std::string record_dir = ".";
  std::string runner;  // the 32-bit panelsim.exe for .gau modules ("" : where it is usually found)
};

// Runs until SIGINT or SIGTERM; the exit status.
int live_command(const LiveCommand& command);

}  // namespace panelsim
