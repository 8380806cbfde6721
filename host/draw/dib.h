// Windows bitmap resources (BITMAPINFOHEADER, palette, pixels), 8 bits per pixel, uncompressed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/bitmap_header.h"
#include "draw/rgba_image.h"

namespace panelsim {

// A palette picture, rows top to bottom whatever the resource's row order.
struct PaletteImage {
  int width = 0;
  int height = 0;
  // Opaque colours; entries past the resource's palette are black, as Windows reads them.
  std::array<Rgba, 256> palette{};
  std::vector<std::uint8_t> indices;

  std::uint8_t index_at(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
  Rgba colour_at(int x, int y) const { return palette[index_at(x, y)]; }
};

// Throws BitmapError naming the fault for anything it cannot read in full.
PaletteImage decode_dib(std::span<const std::uint8_t> resource);

}  // namespace panelsim
