// Windows .bmp files (BITMAPFILEHEADER, then a DIB), as panel backgrounds are stored: 8 bits per
// pixel with a palette, or 24 bits per pixel, uncompressed, bottom-up or top-down.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "draw/dib.h"
#include "draw/rgba_image.h"

namespace panelsim {

// Throws BitmapError naming the fault for anything it cannot read in full.
RgbaImage decode_bmp(std::span<const std::uint8_t> file);

// Throws BitmapError "PATH: fault".
RgbaImage read_bmp_file(const std::string& path);

}  // namespace panelsim
