// PNG output of an RGBA image, to a file or to memory.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/rgba_image.h"

namespace panelsim {

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How hard deflate works (libdeflate; the file is a standard PNG whatever the level).
enum class PngCompression {
  Fast,     // level 1: live frames, where every millisecond counts
  Default,  // level 3: files kept on disc (frames, sheets)
};

// Every pixel reads back exactly as given; an image without transparency is stored as RGB.
std::vector<std::uint8_t> encode_png(const RgbaImage& image, PngCompression compression = PngCompression::Default);

// Throws PngError naming the file and the fault.
void write_png(const std::string& path, const RgbaImage& image, PngCompression compression = PngCompression::Default);

}  // namespace panelsim
