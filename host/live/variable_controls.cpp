#include "live/variable_controls.h"

#include "host_vocabulary.h"

namespace panelsim {
namespace {

using namespace gauge;

struct TokenControl {
  std::uint32_t token;
  VariableControl control;
};

// Ranges that cover what an airliner flies, so a slider moves in useful steps.
constexpr TokenControl TokenControls[] = {
    {TokenNav1Active, {108.0, 117.95, 0.05, 1, "MHz", true}},
    {TokenNav2Active, {108.0, 117.95, 0.05, 1, "MHz", true}},
    {TokenAirspeed, {0, 500, 1, 1, "kt", false}},
    {TokenMaxAirspeed, {0, 500, 1, 1.0 / MaxAirspeedUnitsPerKnot, "kt", false}},
    {TokenMach, {0, 1, 0.001, 1.0 / MachUnitsPerMach, "Mach", false}},
    {TokenVerticalSpeed, {-6000, 6000, 50, 1, "ft/min", false}},
    {TokenAltitude, {-1000, 45000, 10, 1, "ft", false}},
    {TokenYawDamper, {0, 1, 1, 1, "", false}},
    {TokenSpeedSelect, {-1, 1, 1, 1, "", false}},
    {TokenMarkerBeacon, {0, 3, 1, 1, "", false}},
};

constexpr VariableControl UnknownToken{-1000, 1000, 1, 1, "", false};
constexpr VariableControl Switch{0, 1, 1, 1, "", false};
constexpr VariableControl UnknownName{-100, 100, 1, 1, "", false};

}  // namespace

VariableControl control_for_token(std::uint32_t token) {
  for (const TokenControl& c : TokenControls) {
    if (c.token == token) return c.control;
  }
  return UnknownToken;
}

VariableControl control_for_name(const std::string& name) { return name == LightVariable ? Switch : UnknownName; }

}  // namespace panelsim
