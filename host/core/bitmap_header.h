// The header of a bitmap resource as Windows stores it (BITMAPINFOHEADER, palette, pixels),
// checked before anything reads it: the host draws 8-bit uncompressed bitmaps of sane size
// whose palette and pixels lie within the resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace panelsim {

// Far beyond any gauge bitmap, small enough that no size computed from it overflows.
inline constexpr std::int64_t MaxBitmapSide = 16384;

struct BitmapLayout {
  int width = 0;
  int height = 0;  // rows, whatever their order
  bool top_down = false;
  std::size_t palette_at = 0;
  std::size_t palette_count = 0;  // 1 to 256 entries
  std::size_t pixels_at = 0;
  std::size_t stride = 0;  // bytes per stored row
};

// What is wrong with a bitmap, one phrase ("16 bits per pixel, 8 expected").
struct BitmapError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws BitmapError for anything the host cannot read in full.
BitmapLayout read_bitmap_layout(std::span<const std::uint8_t> resource);

}  // namespace panelsim
