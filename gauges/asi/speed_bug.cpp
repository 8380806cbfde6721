// The speed bug: its state, the automatic target rule, the value of its two needles and the
// knob that sets it by hand.
#include "asi_gauge.h"
#include "truncate.h"

namespace asi {

// A freshly loaded module is in automatic mode.
SpeedBugState speed_bug = {0, 0, 1};

namespace {

constexpr std::int32_t Automatic = 1;
constexpr std::int32_t Manual = 0;

constexpr double ClimbRate = 300.0;             // ft/min: at or beyond this the aircraft climbs or descends
constexpr double TransitionAltitude = 10000.0;  // ft: the 250-knot limit below it sets the bug lower
constexpr std::uint32_t SlowestBug = 60;
constexpr std::uint32_t FastestBug = 450;

enum class Vertical { Climb, Level, Descent };
// Rows 4 and 5 split the altitude at "above 10000", the others at "10000 or more".
enum class Altitude { Any, Below, AtOrAbove, Above, AtOrBelow };
enum class Select { Any, Positive, Zero, Negative };
enum class Target { Fixed, ByAltitude, Unchanged };

struct TargetRow {
  Vertical vertical;
  Altitude altitude;
  Select select;
  Target target;
  std::uint32_t knots;  // for Target::Fixed
};

// clang-format off
constexpr TargetRow target_rule[] = {
    {Vertical::Climb,   Altitude::Below,     Select::Any,      Target::Fixed,      245},
    {Vertical::Climb,   Altitude::AtOrAbove, Select::Any,      Target::ByAltitude,   0},
    {Vertical::Level,   Altitude::Any,       Select::Positive, Target::Fixed,      230},
    {Vertical::Level,   Altitude::Above,     Select::Zero,     Target::ByAltitude,   0},
    {Vertical::Level,   Altitude::AtOrBelow, Select::Zero,     Target::Fixed,      240},
    {Vertical::Descent, Altitude::Below,     Select::Zero,     Target::Fixed,      245},
    {Vertical::Descent, Altitude::Below,     Select::Positive, Target::Fixed,      230},
    {Vertical::Descent, Altitude::AtOrAbove, Select::Any,      Target::ByAltitude,   0},
    {Vertical::Level,   Altitude::Any,       Select::Negative, Target::Unchanged,    0},
    {Vertical::Descent, Altitude::Below,     Select::Negative, Target::Unchanged,    0},
};
// clang-format on

bool matches(Vertical row, double v) {
  switch (row) {
    case Vertical::Climb:
      return v >= ClimbRate;
    case Vertical::Level:
      return v > -ClimbRate && v < ClimbRate;
    case Vertical::Descent:
      return v <= -ClimbRate;
  }
  return false;
}

bool matches(Altitude row, double a) {
  switch (row) {
    case Altitude::Any:
      return true;
    case Altitude::Below:
      return a < TransitionAltitude;
    case Altitude::AtOrAbove:
      return a >= TransitionAltitude;
    case Altitude::Above:
      return a > TransitionAltitude;
    case Altitude::AtOrBelow:
      return a <= TransitionAltitude;
  }
  return false;
}

bool matches(Select row, double s) {
  switch (row) {
    case Select::Any:
      return true;
    case Select::Positive:
      return s > 0.0;
    case Select::Zero:
      return s == 0.0;
    case Select::Negative:
      return s < 0.0;
  }
  return false;
}

// Above 10000 ft the target falls one knot per 1000 ft from 320 (310 at 10000 ft).
std::uint32_t target_by_altitude(double altitude) { return gauge::truncate_to_u32(320.0 - altitude / 1000.0); }

// The first row that holds decides. A NaN input matches no row and keeps the target.
void apply_target_rule() {
  const double v = vertical_speed_var.value.real;
  const double a = altitude_var.value.real;
  const double s = speed_select_var.value.real;
  for (const TargetRow& row : target_rule) {
    if (!matches(row.vertical, v) || !matches(row.altitude, a) || !matches(row.select, s)) continue;
    if (row.target == Target::Fixed) speed_bug.target = row.knots;
    if (row.target == Target::ByAltitude) speed_bug.target = target_by_altitude(a);
    return;
  }
}

void refuse_step() { gauge::send_key_event(gauge::KeyRefusedStep, 0); }

}  // namespace

// Both bug needles call this in one update; the rule reads the same inputs each time, so the
// second call returns what the first did.
double GAUGE_CALL speed_bug_value(gauge::ModuleVariable*) {
  if (speed_bug.automatic == Automatic) apply_target_rule();
  speed_bug.shown = speed_bug.target;
  return speed_bug.shown;
}

// The limits read the value last shown; the target alone also stops at 0 and 2^32 - 1, so
// clicks faster than the updates cannot wrap it around.
std::uint32_t GAUGE_CALL speed_knob_decrease(std::uint32_t, std::uint32_t) {
  speed_bug.automatic = Manual;
  if (speed_bug.shown <= SlowestBug || speed_bug.target == 0) {
    refuse_step();
  } else {
    --speed_bug.target;
  }
  return 0;
}

std::uint32_t GAUGE_CALL speed_knob_increase(std::uint32_t, std::uint32_t) {
  speed_bug.automatic = Manual;
  if (speed_bug.shown >= FastestBug || speed_bug.target == 0xFFFFFFFFu) {
    refuse_step();
  } else {
    ++speed_bug.target;
  }
  return 0;
}

std::uint32_t GAUGE_CALL speed_knob_push(std::uint32_t, std::uint32_t) {
  speed_bug.automatic = Automatic;
  return 0;
}

}  // namespace asi
