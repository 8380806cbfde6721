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

// A host variable has one unit for people: a value written by its name (on a command line, in
// a scenario, on the live page) is in `unit`, within `low` to `high`, and is what `info` and the
// page show; written by its token number it is the host's own value. A frequency code is
// written by name in MHz (110.30) and held as BCD (0x1030).
struct HostVariable {
  std::uint32_t token;
  const char* name;     // short lower-case name, for command lines
  const char* meaning;  //
  const char* unit;     // "" when it has none
  ValueKind kind;
  bool frequency_code;  // a BCD frequency code (0x1170 is 111.70 MHz)
  double per_unit;      // the host's value for one `unit`
  double low, high;     // the range a value by name takes, in `unit`
  double step;          // a slider's step, in `unit`
  bool on_step;         // a value by name must lie on a step from `low` (a channel, a state)
};

// Ranges cover what an airliner flies and what the gauges show, so a slider moves in useful
// steps and a slip (Mach 6, marker 7) is refused by name; a token takes any value it can hold.
inline constexpr HostVariable HostVariables[] = {
    {TokenNav1Active, "nav1_active", "NAV 1 active frequency", "MHz", ValueKind::Whole, true, 1, 108, 117.95, 0.05,
     true},
    {TokenNav2Active, "nav2_active", "NAV 2 active frequency", "MHz", ValueKind::Whole, true, 1, 108, 117.95, 0.05,
     true},
    {TokenAirspeed, "airspeed", "indicated airspeed", "kt", ValueKind::Real, false, 1, 0, 1000, 1, false},
    {TokenMaxAirspeed, "max_airspeed", "maximum allowed airspeed", "kt", ValueKind::Real, false,
     MaxAirspeedUnitsPerKnot, 0, 1000, 1, false},
    {TokenMach, "mach", "Mach number", "Mach", ValueKind::Real, false, MachUnitsPerMach, 0, 2, 0.01, false},
    {TokenVerticalSpeed, "vertical_speed", "vertical speed", "ft/min", ValueKind::Real, false, 1, -10000, 10000, 50,
     false},
    {TokenAltitude, "altitude", "altitude", "ft", ValueKind::Real, false, 1, -2000, 60000, 10, false},
    {TokenYawDamper, "yaw_damper", "yaw damper state (0 = off)", "", ValueKind::Real, false, 1, 0, 1, 1, true},
    {TokenSpeedSelect, "speed_select", "speed select (sign only)", "", ValueKind::Real, false, 1, -1, 1, 1, false},
    {TokenMarkerBeacon, "marker", "marker beacon received (0 none, 1 outer, 2 middle, 3 inner)", "", ValueKind::Whole,
     false, 1, 0, 3, 1, true},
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
static_assert(ReactionBlank != ReactionFreeze);

// Windows DrawText format bits of a string element.
enum : std::uint32_t {
  TextCentre = 0x1,
  TextRight = 0x2,
  TextVerticalCentre = 0x4,  // single line only
  TextBottom = 0x8,          // single line only
  TextSingleLine = 0x20,     // else lines break at line feeds
  TextNoClip = 0x100,
};
// Each a bit of its own, so any set of them can be combined.
static_assert((TextCentre | TextRight | TextVerticalCentre | TextBottom | TextSingleLine | TextNoClip) ==
              (TextCentre + TextRight + TextVerticalCentre + TextBottom + TextSingleLine + TextNoClip));

// The host's clock: updates a second, and how long a press on a repeating mouse area
// (MouseRepeat) is held before the host calls it again, then at every update until release.
inline constexpr double UpdatesPerSecond = 18;
inline constexpr double MouseHoldDelaySeconds = 0.5;
// The hold delay in whole updates at `rate` updates a second: at least one, at most 10^8 (a
// hold of longer than a plan runs).
constexpr long hold_delay_updates(double rate) {
  const double n = rate * MouseHoldDelaySeconds + 0.5;
  if (!(n >= 1)) return 1;
  return n > 1e8 ? 100000000L : static_cast<long>(n);
}

// An icon's image i is bitmap bitmap_id + i * ImageStep; a moving image's mask is bitmap_id + ImageStep.
inline constexpr std::int32_t ImageStep = 3;

}  // namespace gauge
