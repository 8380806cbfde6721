// Reading a panel.cfg from its file, apart from the parser, so that a program that reads the
// text itself (the setup program's helper) links no file streams.
#include "core/input_file.h"
#include "panel_cfg/panel_config.h"

namespace panelsim {

PanelConfig load_panel_config(const std::string& path) {
  return parse_panel_config(read_input_file_as<PanelConfigError>(path, "the panel.cfg"), path);
}

}  // namespace panelsim
