// In-memory Windows bitmap resources for tests: a palette and pixel indices, rows top first.
#pragma once

#include <cstdint>
#include <vector>

namespace panelsim::testing {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct FixtureBitmap {
  int width = 0;
  int height = 0;
  std::vector<Colour> palette{{0, 0, 0}};
  std::vector<std::uint8_t> indices;  // top row first
  bool top_down = false;              // how the resource stores its rows

  FixtureBitmap(int w, int h, Colour fill = {}) : width(w), height(h), indices(static_cast<size_t>(w) * h, 0) {
    if (fill.r || fill.g || fill.b) {
      palette.push_back(fill);
      std::fill(indices.begin(), indices.end(), 1);
    }
  }
  // Index of a colour, added to the palette when new.
  std::uint8_t colour(Colour c) {
    for (size_t i = 0; i < palette.size(); ++i) {
      if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b) return static_cast<std::uint8_t>(i);
    }
    palette.push_back(c);
    return static_cast<std::uint8_t>(palette.size() - 1);
  }
  void set(int x, int y, Colour c) { indices[static_cast<size_t>(y) * width + x] = colour(c); }
  void fill(int x, int y, int w, int h, Colour c) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) set(i, j, c);
    }
  }
};

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// BITMAPINFOHEADER, palette (only the colours used), pixels: as a bitmap resource holds them.
inline std::vector<std::uint8_t> encode(const FixtureBitmap& b) {
  std::vector<std::uint8_t> out;
  const int stride = (b.width + 3) & ~3;
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(b.width));
  put32(out, static_cast<std::uint32_t>(b.top_down ? -b.height : b.height));
  put16(out, 1);
  put16(out, 8);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(stride * b.height));
  put32(out, 3780);
  put32(out, 3780);
  put32(out, static_cast<std::uint32_t>(b.palette.size()));
  put32(out, 0);
  for (Colour c : b.palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int row = 0; row < b.height; ++row) {
    const int y = b.top_down ? row : b.height - 1 - row;
    for (int x = 0; x < stride; ++x) out.push_back(x < b.width ? b.indices[static_cast<size_t>(y) * b.width + x] : 0);
  }
  return out;
}

}  // namespace panelsim::testing
