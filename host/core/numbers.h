// Numbers read from people's input (scenarios, plans, the command line, live requests): one
// checked path from text to a real, and from a real to a whole number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace panelsim {

// A real or an integer written in decimal or 0x hex; false when `text` is neither.
bool parse_number(const std::string& text, double& value);

// `value` as a whole number when it is one from `low` to `high`; nothing for a fraction, a
// number out of range, an infinity or not a number.
std::optional<long long> whole_number(double value, long long low, long long high);

}  // namespace panelsim
