// Which values a variable can hold, by the host's vocabulary: a real for most tokens, a whole
// number in the low 32 bits for the integer-coded ones (a frequency code for the radios'), a
// 32-bit whole number for a panel variable. What is wrong with a value, said so that the
// person who wrote it knows what to write instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host_vocabulary.h"

namespace panelsim {

// Why `value` cannot be set into host variable `token`, or nothing when it can.
std::optional<std::string> token_value_problem(std::uint32_t token, double value);

// Why `value` cannot be set into a panel variable (32-bit whole number), or nothing.
std::optional<std::string> named_value_problem(const std::string& name, double value);

// A value written by a host variable's name is in the variable's unit (host_vocabulary.h):
// why it cannot be taken ("mach takes 0 to 2 Mach, not 6"; off its steps, "nav1_active takes
// 108.00 to 117.95 MHz in steps of 0.05, not 110.33"), or nothing.
std::optional<std::string> unit_value_problem(const gauge::HostVariable& variable, double value);
// The host's value of a value in the variable's unit: Mach 0.6 is 12288, 110.30 MHz is the
// code 0x1030. Exact wherever the host's value is a whole number.
double host_value(const gauge::HostVariable& variable, double value);
// The host's value in the variable's unit: 12288 is Mach 0.6, the code 0x1030 is 110.3 MHz.
double unit_value(const gauge::HostVariable& variable, double host);
// A value in the variable's unit as a person reads it: "110.30" for MHz, else the shortest form.
std::string format_unit_value(const gauge::HostVariable& variable, double value);

// The frequency code of a frequency in MHz: 110.50 gives 0x1050 (the leading 1 is implied).
std::uint32_t frequency_code(double megahertz);

}  // namespace panelsim
