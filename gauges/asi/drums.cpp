// The digit drums of the knots and Mach windows. The stepping drums return whole digits; the
// lowest drum of each window returns its digit with the fraction, so it rolls. Neither window
// carries between drums.
#include <cmath>
#include <cstdint>

#include "asi_gauge.h"
#include "truncate.h"

namespace asi {
namespace {

using gauge::truncate_to_u32;

constexpr double HighestStep = 9.0;
constexpr double HighestRoll = 9.9;
constexpr double TruncationLimit = 4294967296.0;            // 2^32: where truncation to 32 bits saturates
constexpr double MachScale = gauge::MachUnitsPerMach / 10;  // host variable 64 / 2048 = ten times Mach
constexpr unsigned MachWholeShift = 11;                     // the same division, on the truncated whole number

// At 45 knots or less the knots window stands still at 04 with the units drum half-way 5 to 6.
constexpr double KnotsWindowFloor = 45.0;
constexpr double ParkedTens = 4.0;
constexpr double ParkedUnits = 5.5;

// A stepping drum: y below 0 gives 0, above 9.9 gives 9, else y's whole part.
double stepping_digit(double y) {
  if (y < 0.0) return 0.0;
  if (y > HighestRoll) return HighestStep;
  return truncate_to_u32(y);  // NaN gives 0
}

// A rolling drum: y clamped to 0..9.9 and kept with its fraction. A NaN (from a NaN Mach)
// would reach the host's drum position, so it rests at 0.
double rolling_digit(double y) {
  if (!(y >= 0.0)) return 0.0;
  if (y > HighestRoll) return HighestRoll;
  return y;
}

}  // namespace

double GAUGE_CALL knots_hundreds_value(gauge::ModuleVariable* source) {
  return stepping_digit(source->value.real / 100.0);
}

// Ten times the fraction of knots / 100 is inexact in binary (230 / 100 - 2 is just under 0.3
// and would show 220 at 230 knots), so the digit is taken from the whole tens of knots: the
// same number in exact arithmetic. From 2^32 hundreds of knots the truncation of knots / 100
// saturates, the fraction is no longer below 1, and the drum stops at 9.
double GAUGE_CALL knots_tens_value(gauge::ModuleVariable* source) {
  const double knots = source->value.real;
  if (knots < KnotsWindowFloor) return ParkedTens;
  if (std::isnan(knots)) return 0.0;
  if (!(knots / 100.0 < TruncationLimit)) return HighestStep;
  return static_cast<double>(static_cast<std::uint64_t>(knots / 10.0) % 10u);
}

double GAUGE_CALL knots_units_value(gauge::ModuleVariable* source) {
  const double knots = source->value.real;
  if (!(knots > KnotsWindowFloor)) return ParkedUnits;  // also NaN
  const double whole_tens = truncate_to_u32(knots) / 10u;
  return rolling_digit((knots / 10.0 - whole_tens) * 10.0);
}

double GAUGE_CALL mach_tenths_value(gauge::ModuleVariable* source) {
  return stepping_digit(source->value.real / MachScale);
}

double GAUGE_CALL mach_hundredths_value(gauge::ModuleVariable* source) {
  const double x = source->value.real;
  const double whole_tenths = truncate_to_u32(x) >> MachWholeShift;
  return rolling_digit((x / MachScale - whole_tenths) * 10.0);
}

}  // namespace asi
