// A bitmap made ready for drawing: premultiplied RGBA, already dimmed and keyed, with a clear
// one-texel border so filtered reads at the edges need no bounds tests.
#pragma once

#include <vector>

#include "draw/dib.h"
#include "draw/rgba_image.h"

namespace panelsim {

struct Texture {
  int width = 0;  // of the bitmap, without the border
  int height = 0;
  int stride = 0;      // width + 2
  bool opaque = true;  // no texel of the bitmap is clear or partly clear
  std::vector<Rgba> texels;

  // Row y of the bitmap, y from -1 to height; x from -1 to width is readable.
  const Rgba* row(int y) const { return texels.data() + static_cast<size_t>(y + 1) * stride + 1; }
  Rgba* row(int y) { return texels.data() + static_cast<size_t>(y + 1) * stride + 1; }
};

// brightness256: 256 = full colour. keyed: pure black becomes fully clear.
Texture make_texture(const PaletteImage& image, bool keyed, int brightness256);

// The visible parts of a window mask (pixels that are not pure black), as runs per row.
struct WindowRuns {
  struct Run {
    int begin, end;  // columns, end exclusive
  };
  std::vector<int> first;  // runs of row y: first[y] to first[y + 1]
  std::vector<Run> runs;
};
WindowRuns window_runs(const PaletteImage& mask);

}  // namespace panelsim
