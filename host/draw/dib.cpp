/*
 * Expands an 8-bit bitmap resource into palette indices, taking offsets, stride and row order from
 * read_bitmap_layout; the copying has no bounds checks of its own.
 */
#include "draw/dib.h"

#include <algorithm>

namespace panelsim {

PaletteImage decode_dib(std::span<const std::uint8_t> resource) {
  const BitmapLayout layout = read_bitmap_layout(resource);
  PaletteImage image;
  image.width = layout.width;
  image.height = layout.height;
  image.palette.fill(rgba(0, 0, 0));
  for (std::size_t i = 0; i < layout.palette_count; ++i) {
    const std::uint8_t* quad = resource.data() + layout.palette_at + i * 4;  // blue, green, red, reserved
    image.palette[i] = rgba(quad[2], quad[1], quad[0]);
  }
  image.indices.resize(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
  for (int y = 0; y < image.height; ++y) {
    // Bottom-up data stores the last row first: at height 3, row 0 comes from stored row 2. Stride
    // can exceed width, so only `width` bytes are copied.
    const int stored_row = layout.top_down ? y : image.height - 1 - y;
    const std::uint8_t* src = resource.data() + layout.pixels_at + layout.stride * static_cast<std::size_t>(stored_row);
    std::copy(src, src + layout.width, image.indices.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  return image;
}

}  // namespace panelsim
