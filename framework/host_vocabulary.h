// The host's numbers that gauges, the host, the flight and the tests all speak: host variable
// tokens (meaning, unit, integer code or real), the panel variable "Light", key event ids,
// failure reactions, text-format bits and the bitmap step between an element's images.
//
// Plain constexpr data with no allocation, so the 32-bit gauge modules include it as freely as
// the tools do.
#pragma once

#include <cstdint>
#include <string_view>

namespace gauge {

// Host variables by token.
inline constexpr std::uint32_t TokenNav1Active = 24;     // NAV 1 active frequency, BCD code
inline constexpr std::uint32_t TokenNav2Active = 27;     // NAV 2 active frequency, BCD code
inline constexpr std::uint32_t TokenAirspeed = 61;       // indicated airspeed, knots
inline constexpr std::uint32_t TokenMaxAirspeed = 63;    // maximum allowed airspeed, 1/128 knot
inline constexpr std::uint32_t TokenMach = 64;           // Mach number x 20480
inline constexpr std::uint32_t TokenVerticalSpeed = 65;  // feet per minute
inline constexpr std::uint32_t TokenAltitude = 74;       // feet
inline constexpr std::uint32_t TokenYawDamper = 114;     // yaw damper state, 0 = off
inline constexpr std::uint32_t TokenSpeedSelect = 330;   // only its sign is used
inline constexpr std::uint32_t TokenMarkerBeacon = 354;  // 0 none, 1 outer, 2 middle, 3 inner

// Scaled variables: the host's value for one unit of what they measure.
inline constexpr double MaxAirspeedUnitsPerKnot = 128.0;  // token 63
inline constexpr double MachUnitsPerMach = 20480.0;       // token 64

// How a variable record carries the value: a double, or an integer in the low 32 bits.
enum class ValueKind : std::uint8_t { Real, Whole };

struct HostVariable {
  std::uint32_t token;
  const char* name;     // short lower-case name, for command lines
  const char* meaning;  //
  const char* unit;     // "" when it has none
  ValueKind kind;
  bool frequency_code;  // a BCD frequency code (0x1170 is 111.70 MHz)
  double per_unit;      // the host's value for one `unit`
};

inline constexpr HostVariable HostVariables[] = {
    {TokenNav1Active, "nav1_active", "NAV 1 active frequency", "BCD code", ValueKind::Whole, true, 1},
    {TokenNav2Active, "nav2_active", "NAV 2 active frequency", "BCD code", ValueKind::Whole, true, 1},
    {TokenAirspeed, "airspeed", "indicated airspeed", "kt", ValueKind::Real, false, 1},
    {TokenMaxAirspeed, "max_airspeed", "maximum allowed airspeed", "kt", ValueKind::Real, false,
     MaxAirspeedUnitsPerKnot},
    {TokenMach, "mach", "Mach number", "Mach", ValueKind::Real, false, MachUnitsPerMach},
    {TokenVerticalSpeed, "vertical_speed", "vertical speed", "ft/min", ValueKind::Real, false, 1},
    {TokenAltitude, "altitude", "altitude", "ft", ValueKind::Real, false, 1},
    {TokenYawDamper, "yaw_damper", "yaw damper state (0 = off)", "", ValueKind::Real, false, 1},
    {TokenSpeedSelect, "speed_select", "speed select (sign only)", "", ValueKind::Real, false, 1},
    {TokenMarkerBeacon, "marker", "marker beacon received (0 none, 1 outer, 2 middle, 3 inner)", "", ValueKind::Whole,
     false, 1},
};

// Null for a token the host has no name for (the host still keeps its value, as a double).
constexpr const HostVariable* find_host_variable(std::uint32_t token) {
  for (const HostVariable& v : HostVariables) {
    if (v.token == token) return &v;
  }
  return nullptr;
}
constexpr const HostVariable* find_host_variable(std::string_view name) {
  for (const HostVariable& v : HostVariables) {
    if (name == v.name) return &v;
  }
  return nullptr;
}

// Integer-coded tokens hold the integer in the low 32 bits of a record's value.
constexpr bool is_integer_token(std::uint32_t token) {
  const HostVariable* v = find_host_variable(token);
  return v != nullptr && v->kind == ValueKind::Whole;
}

// The panel's lights switch: a 32-bit panel variable found by name, 0 = off.
inline constexpr char LightVariable[] = "Light";

// Key events by id.
inline constexpr std::uint32_t KeyRefusedStep = 0x10000;    // a knob step refused at its limit
inline constexpr std::uint32_t KeyYawDamperFast = 0x10215;  // airspeed above the yaw damper's limit
inline constexpr std::uint32_t KeyYawDamperSlow = 0x10216;  // otherwise
inline constexpr std::uint32_t KeyNav1Swap = 0x100AC;       // sets NAV 1's active frequency code
inline constexpr std::uint32_t KeyNav2Swap = 0x100AD;       // sets NAV 2's active frequency code

struct KeyEventName {
  std::uint32_t id;
  const char* name;
  const char* meaning;
  std::uint32_t sets_token;  // the host variable the simulator sets to the parameter; 0 = none
};

inline constexpr KeyEventName KeyEvents[] = {
    {KeyRefusedStep, "refused_step", "a knob step refused at its limit (parameter 0)", 0},
    {KeyYawDamperFast, "yaw_damper_fast", "airspeed above 254 kt (parameter 0)", 0},
    {KeyYawDamperSlow, "yaw_damper_slow", "airspeed at most 254 kt (parameter 0)", 0},
    {KeyNav1Swap, "nav1_swap", "NAV 1 active frequency set to the parameter's code", TokenNav1Active},
    {KeyNav2Swap, "nav2_swap", "NAV 2 active frequency set to the parameter's code", TokenNav2Active},
};

constexpr const KeyEventName* find_key_event(std::uint32_t id) {
  for (const KeyEventName& k : KeyEvents) {
    if (k.id == id) return &k;
  }
  return nullptr;
}

// What an element does while a failure of its list is active.
inline constexpr std::uint32_t ReactionBlank = 1;   // not drawn (its children still are)
inline constexpr std::uint32_t ReactionFreeze = 3;  // no more updates: drawn as it was

// Windows DrawText format bits of a string element.
enum : std::uint32_t {
  TextCentre = 0x1,
  TextRight = 0x2,
  TextVerticalCentre = 0x4,  // single line only
  TextBottom = 0x8,          // single line only
  TextSingleLine = 0x20,     // else lines break at line feeds
  TextNoClip = 0x100,
};

// An icon's image i is bitmap bitmap_id + i * ImageStep; a moving image's mask is bitmap_id + ImageStep.
inline constexpr std::int32_t ImageStep = 3;

}  // namespace gauge
