// Host variables as a person names them on a command line or in a scenario: by token number or
// by the short name of the host's vocabulary ("airspeed", "nav1_active"), with the nearest known
// name for a slip of the keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_vocabulary.h"

namespace panelsim {

// The host variable with this short name (any case), or null.
const gauge::HostVariable* host_variable_named(std::string_view name);

// The one of `known` nearest to `name`: at most two edits away (any case), or one that `name`
// begins. "" when none is near enough to suggest.
std::string nearest_name(std::string_view name, const std::vector<std::string_view>& known);
// The same among the known variable names (the host variables', and the panel variable "Light").
std::string nearest_variable_name(std::string_view name);

// "61 (airspeed: indicated airspeed, kt)"; just the number for a token the host has no name for.
std::string describe_token(std::uint32_t token);

}  // namespace panelsim
