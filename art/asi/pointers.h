// The moving marks of the dial, each on pure black (the transparent colour): the airspeed
// pointer (4864), the maximum-speed pointer (5376), the speed bug (5120), and the M flag (8192).
#pragma once

#include "canvas.h"

namespace asi_art {

art::Canvas airspeed_pointer();   // 117 x 13, hub centred on pixel 6, 6, point at x 116 row 6
art::Canvas max_speed_pointer();  // 117 x 13, the same hub and point, a striped band
art::Canvas speed_bug();          // 22 x 22, the axis along row 10, narrow side at x 0
art::Canvas manual_flag();        // 21 x 30

}  // namespace asi_art
