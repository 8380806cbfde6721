// How the host turns a needle: the scale table gives a direction for a value, interpolated
// between neighbouring points, and the needle turns toward it by at most turn_limit per update.
//
// Directions are degrees clockwise from straight up. Along a scale they are unwrapped (each
// point within 180 degrees of the one before), so a dial that sweeps past straight up turns the
// long way round the dial and never through its dead zone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "records.h"

namespace panelsim {

double direction_to(gauge::PixelPoint from, gauge::PixelPoint to);

class NeedleScale {
 public:
  NeedleScale() = default;
  // The needle turns about `centre`; points and values from the table.
  NeedleScale(gauge::PixelPoint centre, const gauge::ScalePoint* points, int count);

  // Values beyond either end give that end's direction; not a number gives the first. A needle
  // reads much the same value from one update to the next, so the search starts in the
  // stretch of the scale the last value fell in.
  double direction_for(double value) const;

 private:
  std::vector<double> values_;
  std::vector<double> directions_;
  mutable std::size_t last_ = 1;  // values_[last_ - 1] <= the last value < values_[last_]
};

// One update's turn from `current` toward `target`, at most `limit` degrees.
inline double turn_toward(double current, double target, double limit) {
  return current + std::clamp(target - current, -limit, limit);
}

// A direction in [0, 360).
double normalised_degrees(double degrees);

}  // namespace panelsim
