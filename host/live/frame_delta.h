// A frame as the page receives it: the tiles of the panel that changed since the frame before,
// packed side by side into one PNG, with where each goes. The first frame, and any frame for a
// page that fell behind, is one tile of the whole panel.
//
// Tiles are 8 pixels a side on a grid over the panel, so a turning needle sends the few tiles
// it crosses, not the box around them (at 32 a side, a big panel's frames held four times the
// pixels that changed, and their encoding was a fifth of the server's work); changed tiles
// next to each other in a row travel as one. One picture a frame keeps the page to one
// decoding however many gauges changed.
#pragma once

#include <string>
#include <vector>

#include "draw/rgba_image.h"

namespace panelsim {

inline constexpr int TileSide = 8;

// A run of changed tiles: its place on the panel and in the frame's picture.
struct FrameTile {
  PixelRect rect;
  int atlas_x = 0, atlas_y = 0;
};

struct FrameDelta {
  long number = 0;  // frames are numbered from 1
  long input = 0;   // the last input applied before it was drawn
  std::vector<FrameTile> tiles;
  std::string png;  // base64: the tiles' pixels

  bool empty() const { return tiles.empty(); }
  std::size_t pixels() const;
};

// The runs of grid tiles within `areas` holding a pixel that differs, row of tiles by row of
// tiles. Areas may overlap; a tile is sent once. Pictures of different sizes differ everywhere.
std::vector<PixelRect> changed_tiles(const RgbaImage& before, const RgbaImage& after,
                                     const std::vector<PixelRect>& areas);

// The whole picture as one area.
inline PixelRect whole(const RgbaImage& image) { return {0, 0, image.width, image.height}; }

// The rectangles' pixels packed into one picture (shelves, in order), PNG then base64.
FrameDelta encode_tiles(const RgbaImage& image, const std::vector<PixelRect>& rects);

// What the page does with the delta: the tiles of `picture` copied onto `shown` (all of it when
// their sizes differ).
void copy_tiles(const RgbaImage& picture, const std::vector<PixelRect>& tiles, RgbaImage& shown);

// The page's `frame` event for the delta, its JSON written out once for every page.
std::string frame_event(const FrameDelta& delta);

}  // namespace panelsim
