/*
 * Loads a whole bitmap file into memory, checks its header fields, then turns each pixel's palette
 * index into a colour. Header fields and indices go through one little-endian helper, whose bounds
 * check makes a truncated file throw.
 */
#include "bitmap_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace omi_test {
namespace {

std::uint32_t le(const std::vector<std::uint8_t>& b, size_t at, int bytes) {
  if (at + bytes > b.size()) throw std::runtime_error("bitmap truncated");
  std::uint32_t v = 0;
  // Starts at the highest byte, so the bytes 01 02 give 0x0201.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

}  // namespace

Bitmap read_bitmap(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(file), {}};
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error(path + ": not a bitmap");
  Bitmap bmp;
  const std::uint32_t offset = le(b, 10, 4), info = le(b, 14, 4);
  bmp.width = static_cast<int>(le(b, 18, 4));
  // Read as signed because a top-down bitmap stores a negative height, which the check below
  // rejects.
  const auto height = static_cast<std::int32_t>(le(b, 22, 4));
  bmp.bits_per_pixel = static_cast<int>(le(b, 28, 2));
  bmp.compression = le(b, 30, 4);
  if (info != 40 || height <= 0 || bmp.bits_per_pixel != 8 || bmp.compression != 0)
    throw std::runtime_error(path + ": not a bottom-up 8-bit uncompressed bitmap");
  bmp.height = height;
  const std::uint32_t colours = le(b, 46, 4) == 0 ? 256 : le(b, 46, 4);
  // Rows are padded to a multiple of 4 bytes: a width of 75 takes 76.
  const size_t palette = 14 + info, stride = (static_cast<size_t>(bmp.width) + 3) & ~size_t{3};
  bmp.pixels.reserve(static_cast<size_t>(bmp.width) * bmp.height);
  for (int y = 0; y < bmp.height; ++y) {
    // The file stores the bottom row first, so y = 0 reads the last one.
    const size_t row = offset + (bmp.height - 1 - y) * stride;
    for (int x = 0; x < bmp.width; ++x) {
      const std::uint32_t index = le(b, row + x, 1);
      if (index >= colours) throw std::runtime_error(path + ": pixel outside the palette");
      // Palette entries take 4 bytes each, ordered blue, green, red.
      const size_t entry = palette + 4 * index;
      bmp.pixels.push_back(
          {static_cast<std::uint8_t>(b.at(entry + 2)), static_cast<std::uint8_t>(b.at(entry + 1)), b.at(entry)});
    }
  }
  return bmp;
}

}  // namespace omi_test
