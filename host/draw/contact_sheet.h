// A grid of frames, each scaled to a common cell with its label under it.
#pragma once

#include <span>
#include <string>

#include "rgba_image.h"

namespace panelsim {

struct SheetFrame {
  const RgbaImage* image = nullptr;
  std::string label;  // UTF-8
};

struct SheetLayout {
  int columns = 4;
  int cell_width = 200;  // frames are shrunk or grown to this width, keeping their shape
  int label_height = 18;
  int gap = 8;
  Rgba ground = rgba(32, 32, 32);
  Rgba ink = rgba(230, 230, 230);
  const char* face = "DejaVu Sans";
};

RgbaImage contact_sheet(std::span<const SheetFrame> frames, const SheetLayout& layout = {});

}  // namespace panelsim
