// The airspeed pointer and the maximum-speed pointer (barber pole): both show knots on the
// 60..450 dial; anything below the dial or not a number rests at 60.
#include "asi_gauge.h"

namespace asi {
namespace {

constexpr double DialLowest = 60.0;
constexpr double DialHighest = 450.0;
constexpr double MaxSpeedUnitsPerKnot = gauge::MaxAirspeedUnitsPerKnot;

double on_dial(double knots) {
  if (knots > DialHighest) return DialHighest;
  if (knots >= DialLowest) return knots;
  return DialLowest;  // also NaN
}

}  // namespace

double GAUGE_CALL airspeed_needle_value(gauge::ModuleVariable* source) { return on_dial(source->value.real); }

double GAUGE_CALL max_speed_needle_value(gauge::ModuleVariable* source) {
  return on_dial(source->value.real / MaxSpeedUnitsPerKnot);
}

}  // namespace asi
