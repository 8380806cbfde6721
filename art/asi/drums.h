// The digit drums of the Mach and knots windows, their masks, and the Mach cover.
//
// A stepping strip holds the digits 0 to 9 top to bottom in 32-row cells; a rolling strip is
// the same moved down 9 rows, with the tail of a 9 above and the head of a 0 below so the
// digit after 9 reads 0. The host stands digit d of either strip in the middle of its window.
#pragma once

#include "canvas.h"

namespace asi_art {

enum class DrumInk { WhiteGrey, Yellow };

art::Canvas stepping_strip(DrumInk ink);  // 25 x 320
art::Canvas rolling_strip(DrumInk ink);   // 25 x 338
art::Canvas window_mask(int width, int height);
art::Canvas mach_cover();  // 50 x 36

}  // namespace asi_art
