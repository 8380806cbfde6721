// A frame as the page receives it: the rectangle of the panel that changed since the frame
// before, as PNG. The first frame, and any frame for a page that fell behind, is whole.
#pragma once

#include <optional>
#include <string>

#include "draw/rgba_image.h"

namespace panelsim {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct FrameDelta {
  long number = 0;  // frames are numbered from 1
  long input = 0;   // the last input applied before it was drawn
  PixelRect rect;
  std::string png;  // the rectangle's pixels
};

// The smallest rectangle holding every pixel that differs; none when the two are equal.
// Images of different sizes differ everywhere.
std::optional<PixelRect> changed_rect(const RgbaImage& before, const RgbaImage& after);

std::string encode_rect(const RgbaImage& image, const PixelRect& rect);

}  // namespace panelsim
