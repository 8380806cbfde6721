/*
 * Turns palette bitmaps into texels ready to draw, and masks into column runs. make_texture works
 * out the 256 palette colours once and then copies pixels by index, while window_runs scans a mask
 * row by row. Neither keeps state between calls.
 */
#include "draw/texture.h"

#include <array>

namespace panelsim {

Texture make_texture(const PaletteImage& image, bool keyed, int brightness256) {
  std::array<Rgba, 256> lookup{};
  for (size_t i = 0; i < lookup.size(); ++i) {
    const Rgba c = image.palette[i];
    // Tested before dimming, so a dark colour that dims down to black is not keyed out.
    if (keyed && (c & 0x00FFFFFF) == 0) {
      lookup[i] = 0;
      continue;
    }
    // At brightness 128 a channel of 200 becomes 200 * 128 >> 8 = 100.
    auto dim = [&](std::uint32_t v) { return (v * static_cast<std::uint32_t>(brightness256)) >> 8; };
    lookup[i] = rgba(dim(red_of(c)), dim(green_of(c)), dim(blue_of(c)));
  }
  Texture t;
  t.width = image.width;
  t.height = image.height;
  t.stride = image.width + 2;
  t.texels.assign(static_cast<size_t>(t.stride) * (image.height + 2), 0);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.indices.data() + static_cast<size_t>(y) * image.width;
    Rgba* dst = t.row(y);
    for (int x = 0; x < image.width; ++x) {
      dst[x] = lookup[src[x]];
      t.opaque = t.opaque && (dst[x] >> 24) == 255;
    }
  }
  return t;
}

WindowRuns window_runs(const PaletteImage& mask) {
  WindowRuns w;
  for (int y = 0; y < mask.height; ++y) {
    w.first.push_back(static_cast<int>(w.runs.size()));
    for (int x = 0; x < mask.width;) {
      auto seen = [&](int at) { return (mask.colour_at(at, y) & 0x00FFFFFF) != 0; };
      if (!seen(x)) {
        ++x;
        continue;
      }
      const int begin = x;
      while (x < mask.width && seen(x)) ++x;
      w.runs.push_back({begin, x});
    }
  }
  // Closing entry: gives the last row its first[y + 1].
  w.first.push_back(static_cast<int>(w.runs.size()));
  return w;
}

}  // namespace panelsim
