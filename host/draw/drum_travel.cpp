#include "draw/drum_travel.h"

#include <algorithm>
#include <cmath>

namespace panelsim {
namespace {

// Position along [lo, hi] (in either order), clamped; a value that is not a number rests at lo.
double along(double value, double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return 0;
  if (std::isnan(value)) value = lo;
  const double low = std::min(lo, hi), high = std::max(lo, hi);
  return std::abs(std::clamp(value, low, high) - lo);
}

}  // namespace

StripPlacement place_strip(int strip_width, int strip_height, int window_width, int window_height,
                           const MovingImageDescription& drum, double x_value, double y_value) {
  StripPlacement p;
  const int travel = strip_height - window_height;
  if (travel > 0 && drum.y_max != drum.y_min) {
    const int cell = travel / (DrumCells - 1);
    const int margin = (travel - cell * (DrumCells - 1)) / 2;
    p.period = cell * DrumCells;  // 0 when the strip is too short to move
    p.offset_y = margin + cell * along(y_value, drum.y_min, drum.y_max);
    if (p.period > 0) p.offset_y = std::fmod(p.offset_y, p.period);  // the same rows, nearer
    if (!std::isfinite(p.offset_y)) p.offset_y = margin;             // a range of infinite width
  }
  const int sideways = strip_width - window_width;
  if (sideways > 0 && drum.x_max != drum.x_min) {
    p.offset_x = sideways * along(x_value, drum.x_min, drum.x_max) / std::abs(drum.x_max - drum.x_min);
    if (!std::isfinite(p.offset_x)) p.offset_x = 0;
  }
  return p;
}

}  // namespace panelsim
