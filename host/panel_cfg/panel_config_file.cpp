// Reading a panel.cfg from its file, apart from the parser, so that a program that reads the
// text itself (the setup program's helper) links no file streams.
#include "core/input_file.h"
#include "core/limits.h"
#include "panel_cfg/panel_config.h"

namespace panelsim {

PanelConfig load_panel_config(const std::string& path) {
  std::string text;
  try {
    text = read_input_file(path, "the panel.cfg");
  } catch (const LimitError& e) {
    throw PanelConfigError(e.what());
  } catch (const std::runtime_error&) {
    throw PanelConfigError(path + ":1: cannot read the panel.cfg");
  }
  return parse_panel_config(text, path);
}

}  // namespace panelsim
