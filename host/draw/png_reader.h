// PNG input as an RGBA image, for tools and tests that read pictures back.
#pragma once

#include <string>

#include "draw/png_writer.h"
#include "draw/rgba_image.h"

namespace panelsim {

// Throws PngError naming the file and the fault.
RgbaImage read_png(const std::string& path);

}  // namespace panelsim
