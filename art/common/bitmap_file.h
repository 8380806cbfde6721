// Writes a canvas as an uncompressed 8-bit palette Windows bitmap (.bmp).
//
// The palette starts with the reserved colours, exactly, in the order given; the remaining
// entries are chosen from the canvas by a deterministic popularity count, and every pixel maps
// to its nearest palette entry. Reserved colours such as pure black (transparent) and the mask
// colour (1, 1, 1) therefore survive unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct Rgb8 {
  std::uint8_t r, g, b;
  bool operator==(const Rgb8&) const = default;
};

std::vector<std::uint8_t> encode_bitmap8(const Canvas& canvas, const std::vector<Rgb8>& reserved);
void write_bitmap8(const std::string& path, const Canvas& canvas, const std::vector<Rgb8>& reserved = {{0, 0, 0}});

}  // namespace art
