// How the page offers each variable for editing: the range of its slider and the unit it is
// shown in. A control shows value * scale; "mhz" shows a BCD frequency code as megahertz.
#pragma once

#include <cstdint>
#include <string>

namespace panelsim {

struct VariableControl {
  double min, max, step;  // in the shown unit
  double scale;           // shown = stored * scale
  const char* shown_unit;
  bool mhz;  // a frequency code (0x1170 is shown as 111.70)
};

VariableControl control_for_token(std::uint32_t token);
VariableControl control_for_name(const std::string& name);

}  // namespace panelsim
