// Where a moving image's strip stands behind its window for a pair of driving values.
//
// Drums are decimal: ten equal cells, digit 0 at the top. The strip may carry wrap rows at
// both ends (the tail of the 9 above, the head of the 0 below) so a rolling drum shows its
// neighbours. The cell height is the largest with which the window can sit on digit 0 and on
// digit 9 inside the strip: cell = floor((strip height - window height) / 9), and what is left
// over is an equal margin above digit 0 and below digit 9. One unit of driving value moves the
// strip one cell, so value d shows digit d centred; values are clamped to y_min..y_max, and
// rows past either end of the strip repeat the strip with a period of ten cells, so a rolling
// drum (y_max = y_min + 10) turns from 9 on to 0.
#pragma once

#include "core/element_view.h"

namespace panelsim {

struct StripPlacement {
  double offset_x = 0;  // strip column under the window's left column
  double offset_y = 0;  // strip row under the window's top row, fractional while rolling
  int period = 0;       // rows after which the strip repeats; 0 = it does not
};

inline constexpr int DrumCells = 10;

StripPlacement place_strip(int strip_width, int strip_height, int window_width, int window_height,
                           const MovingImageDescription& drum, double x_value, double y_value);

}  // namespace panelsim
