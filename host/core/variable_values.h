// Which values a variable can hold, by the host's vocabulary: a real for most tokens, a whole
// number in the low 32 bits for the integer-coded ones (a frequency code for the radios'), a
// 32-bit whole number for a panel variable. What is wrong with a value, said so that the
// person who wrote it knows what to write instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace panelsim {

// Why `value` cannot be set into host variable `token`, or nothing when it can.
std::optional<std::string> token_value_problem(std::uint32_t token, double value);

// Why `value` cannot be set into a panel variable (32-bit whole number), or nothing.
std::optional<std::string> named_value_problem(const std::string& name, double value);

// The frequency code of a frequency in MHz: 110.50 gives 0x1050 (the leading 1 is implied).
std::uint32_t frequency_code(double megahertz);

}  // namespace panelsim
