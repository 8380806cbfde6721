/*
 * Chooses the slider for a variable: from the host's table when its token is known, else a fixed
 * fallback range with a scale of 1.
 */
#include "live/variable_controls.h"

#include "host_vocabulary.h"

namespace panelsim {
namespace {

using namespace gauge;

constexpr VariableControl UnknownToken{-1000, 1000, 1, 1, "", false};
constexpr VariableControl Switch{0, 1, 1, 1, "", false};
constexpr VariableControl UnknownName{-100, 100, 1, 1, "", false};

}  // namespace

VariableControl control_for_token(std::uint32_t token) {
  const HostVariable* v = find_host_variable(token);
  if (v == nullptr) return UnknownToken;
  // With a per_unit of 4 the scale is 0.25, so a stored 100 shows as 25.
  return {v->low, v->high, v->step, 1 / v->per_unit, v->unit, v->frequency_code};
}

VariableControl control_for_name(const std::string& name) { return name == LightVariable ? Switch : UnknownName; }

}  // namespace panelsim
