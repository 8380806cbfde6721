// Numbers read from people's input (scenarios, plans, the command line), and words quoted back
// in messages: one checked path from text to a real, and from a real to a whole number.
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

// `text` as a message quotes it: control and non-ASCII bytes escaped (\x1A), and cut to its
// first 40 characters with "..." when longer.
std::string excerpt(std::string_view text);

}  // namespace panelsim
