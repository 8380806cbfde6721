// The two dial bitmaps: 4096, the whole gauge by day, and 4099, the lit face laid over it.
#pragma once

#include "canvas.h"

namespace asi_art {

art::Canvas day_dial();  // 272 x 270
art::Canvas lit_face();  // 250 x 251, pure black outside the dial circle

}  // namespace asi_art
