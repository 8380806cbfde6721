#include "live/frame_delta.h"

#include <algorithm>
#include <cstring>

#include "draw/png_writer.h"

namespace panelsim {

std::optional<PixelRect> changed_rect(const RgbaImage& before, const RgbaImage& after) {
  if (before.width != after.width || before.height != after.height) return PixelRect{0, 0, after.width, after.height};
  int top = after.height, bottom = -1, left = after.width, right = -1;
  for (int y = 0; y < after.height; ++y) {
    const Rgba* a = before.row(y);
    const Rgba* b = after.row(y);
    if (std::memcmp(a, b, sizeof(Rgba) * static_cast<std::size_t>(after.width)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int l = 0, r = after.width - 1;
    while (a[l] == b[l]) ++l;
    while (a[r] == b[r]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  if (bottom < 0) return std::nullopt;
  return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

std::string encode_rect(const RgbaImage& image, const PixelRect& rect) {
  RgbaImage part(rect.width, rect.height);
  for (int y = 0; y < rect.height; ++y) {
    std::memcpy(part.row(y), image.row(rect.y + y) + rect.x, sizeof(Rgba) * static_cast<std::size_t>(rect.width));
  }
  const std::vector<std::uint8_t> png = encode_png(part, PngCompression::Fast);
  return std::string(png.begin(), png.end());
}

}  // namespace panelsim
