// A panel.cfg as read, in words, for `panelsim info PANEL_CFG`: every window with its bitmap,
// size keys and gauge lines (each with its box and the parameter after it), the keys and
// sections read past, and how many warnings `check` would list.
#pragma once

#include <string>

#include "panel_cfg/panel_config.h"

namespace panelsim {

std::string describe_panel(const PanelConfig& config);

}  // namespace panelsim
