// A rendered airliner flight deck seen from between the pilots' seats, 1024 x 768 pixels: the
// windscreen, the glareshield with its mode control panel, both pilots' instruments, the engine
// instruments in the middle and the throttle pedestal. The catalogue window shows only the
// upper-left 409 x 313 pixels, so the captain's windscreen and first row of dials sit there.
#pragma once

#include "canvas.h"

namespace catalogue_art {

art::Canvas draw_flight_deck();

}  // namespace catalogue_art
