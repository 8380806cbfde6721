// An RGBA picture, 8 bits per channel, rows top to bottom.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/limits.h"

namespace panelsim {

// One pixel packed as 0xAABBGGRR, so a row in memory reads R, G, B, A, R, ...
using Rgba = std::uint32_t;

constexpr Rgba rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 255) {
  return r | (g << 8) | (b << 16) | (a << 24);
}
constexpr std::uint32_t red_of(Rgba p) { return p & 0xFF; }
constexpr std::uint32_t green_of(Rgba p) { return (p >> 8) & 0xFF; }
constexpr std::uint32_t blue_of(Rgba p) { return (p >> 16) & 0xFF; }
constexpr std::uint32_t alpha_of(Rgba p) { return p >> 24; }

// A Windows colour value (0x00BBGGRR) as an opaque pixel: the byte order already matches.
constexpr Rgba from_colorref(std::uint32_t colour) { return (colour & 0x00FFFFFF) | 0xFF000000u; }

// A rectangle of a picture's pixels.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The part of `r` within a picture of `width` x `height`.
inline PixelRect clipped(const PixelRect& r, int width, int height) {
  const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  const int x1 = std::min(width, r.x + r.width), y1 = std::min(height, r.y + r.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;

  RgbaImage() = default;
  // Throws LimitError for a side past MaxPictureSide (or below 0), the one door every picture passes.
  RgbaImage(int w, int h, Rgba fill = rgba(0, 0, 0)) : width(w), height(h), pixels(checked_area(w, h), fill) {}

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  Rgba* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  const Rgba* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }

 private:
  static size_t checked_area(int w, int h) {
    if (w < 0 || h < 0 || w > MaxPictureSide || h > MaxPictureSide) {
      throw LimitError("a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels: past the " +
                       std::to_string(MaxPictureSide) + " pixels a side the host draws");
    }
    return static_cast<size_t>(w) * static_cast<size_t>(h);
  }
};

}  // namespace panelsim
