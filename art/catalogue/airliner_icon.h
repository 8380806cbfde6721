// The program's icon: a white airliner climbing across a blue sky, drawn at 32 x 32 and 16 x 16
// and written as one .ico file with two 16-colour images.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace catalogue_art {

art::Canvas draw_airliner(int size);

// Both canvases reduced to the standard 16-colour palette, in one icon file (fully opaque).
std::vector<std::uint8_t> encode_icon16(const std::vector<art::Canvas>& images);

}  // namespace catalogue_art
