// PNG output of an RGBA image.
#pragma once

#include <stdexcept>
#include <string>

#include "rgba_image.h"

namespace panelsim {

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws PngError naming the file and the fault.
void write_png(const std::string& path, const RgbaImage& image);

}  // namespace panelsim
