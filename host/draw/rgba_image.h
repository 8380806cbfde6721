// An RGBA picture, 8 bits per channel, rows top to bottom.
#pragma once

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
