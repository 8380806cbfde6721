// What the page shows about a running panel beyond its picture: the variables the gauges read,
// the failure codes they list and the mouse areas they have registered.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/panel.h"

namespace panelsim {

struct ReadVariables {
  std::set<std::uint32_t> tokens;  // host variables, by token
  std::set<std::string> names;     // panel variables, by name
};

struct MouseSpot {
  std::string gauge;
  int x, y, width, height;  // gauge pixels
  std::int32_t cursor;
  bool repeat;
};

ReadVariables read_variables(Panel& panel);
std::set<std::uint32_t> failure_codes(Panel& panel);
// Registered click areas of every gauge (an out-of-process one's as its last picture found
// them); the first under a gauge pixel is the one a press there reaches.
std::vector<MouseSpot> mouse_spots(const Panel& panel);

}  // namespace panelsim
