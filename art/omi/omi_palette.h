// The annunciator's colours. The lit colours are fixed: the host shows exactly these.
#pragma once

#include "bitmap_file.h"
#include "canvas.h"

namespace omi_art {

inline constexpr art::Rgb8 Transparent = {0, 0, 0};
inline constexpr art::Rgb8 LitBlue = {0, 0, 192};
inline constexpr art::Rgb8 LitAmber = {255, 128, 0};
inline constexpr art::Rgb8 LitWhite = {255, 255, 255};
inline constexpr art::Rgb8 LegendGrey = {32, 32, 32};
inline constexpr art::Rgb8 LegendRed = {255, 40, 24};

inline constexpr art::Rgb to_rgb(art::Rgb8 c) { return art::rgb(c.r, c.g, c.b); }

}  // namespace omi_art
