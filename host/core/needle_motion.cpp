/*
 * Converts gauge values to needle directions. Construction unwraps the scale points into a
 * continuous run of degrees, which direction_for then interpolates.
 */
#include "core/needle_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace panelsim {

double direction_to(gauge::PixelPoint from, gauge::PixelPoint to) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  // Pixel y grows downward, hence -dy; with dx first the angle runs clockwise from up, so dx 10,
  // dy 0 gives 90.
  return normalised_degrees(std::atan2(dx, -dy) * 180.0 / std::numbers::pi);
}

double normalised_degrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which is outside the range.
  return d >= 360.0 ? 0.0 : d;
}

NeedleScale::NeedleScale(gauge::PixelPoint centre, const gauge::ScalePoint* points, int count) {
  for (int i = 0; i < count; ++i) {
    double d = direction_to(centre, points[i].point);
    if (i > 0) {
      // The shorter way round: after 350, a point at 10 gives -340, then +20, and is stored as
      // 370.
      double step = std::fmod(d - directions_.back(), 360.0);
      if (step > 180.0) step -= 360.0;
      if (step <= -180.0) step += 360.0;
      d = directions_.back() + step;
    }
    values_.push_back(points[i].value);
    directions_.push_back(d);
  }
}

double NeedleScale::direction_for(double value) const {
  if (values_.empty()) return 0.0;
  if (std::isnan(value) || value <= values_.front()) return directions_.front();
  if (value >= values_.back()) return directions_.back();
  std::size_t i = last_;
  if (!(i < values_.size() && values_[i - 1] <= value && value < values_[i])) {
    // Takes the first point above the value, so the divisor below is not zero even where
    // neighbouring points share a value. The values must ascend.
    i = static_cast<std::size_t>(std::upper_bound(values_.begin(), values_.end(), value) - values_.begin());
    last_ = i;
  }
  const double t = (value - values_[i - 1]) / (values_[i] - values_[i - 1]);
  return directions_[i - 1] + t * (directions_[i] - directions_[i - 1]);
}

}  // namespace panelsim
