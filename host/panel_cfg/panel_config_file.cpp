// Reading a panel.cfg from its file, apart from the parser, so that a program that reads the
// text itself (the setup program's helper) links no file streams.
#include <fstream>
#include <sstream>

#include "panel_cfg/panel_config.h"

namespace panelsim {

PanelConfig load_panel_config(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PanelConfigError(path + ":1: cannot read the panel.cfg");
  std::ostringstream text;
  text << in.rdbuf();
  return parse_panel_config(text.str(), path);
}

}  // namespace panelsim
