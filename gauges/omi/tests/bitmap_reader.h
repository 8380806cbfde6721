// Reads an uncompressed 8-bit palette .bmp file into top-down RGB pixels, for checking the
// committed artwork. Throws std::runtime_error on anything else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace omi_test {

struct Colour {
  std::uint8_t r, g, b;
  bool operator==(const Colour&) const = default;
  bool black() const { return r == 0 && g == 0 && b == 0; }
};

struct Bitmap {
  int width = 0, height = 0, bits_per_pixel = 0;
  std::uint32_t compression = 0;
  std::vector<Colour> pixels;  // row by row from the top
  Colour at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

Bitmap read_bitmap(const std::string& path);

}  // namespace omi_test
