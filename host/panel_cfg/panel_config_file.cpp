// Reading a panel.cfg from its file, apart from the parser, so that a program that reads the
// text itself (the setup program's helper) links no file streams.
#include <algorithm>
#include <string_view>

#include "core/input_file.h"
#include "panel_cfg/panel_config.h"

namespace panelsim {

PanelConfig load_panel_config(const std::string& path) {
  const std::string text = read_input_file_as<PanelConfigError>(path, "the panel.cfg");
  // A module given in its place would read as a panel.cfg of no windows.
  const std::string_view start(text.data(), std::min<std::size_t>(text.size(), 4));
  if (start.starts_with("MZ") || start ==
                                     "\x7f"
                                     "ELF") {
    throw PanelConfigError(path + ":1: a gauge module, not a panel.cfg; panelsim info, render and live take a module");
  }
  return parse_panel_config(text, path);
}

}  // namespace panelsim
