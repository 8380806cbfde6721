// The annunciator face (bitmap 4096): the lamp strip with its three unlit lenses and the
// YD OFF housing, black (transparent) everywhere else.
#pragma once

#include "canvas.h"

namespace omi_art {

art::Canvas annunciator_face();

}  // namespace omi_art
