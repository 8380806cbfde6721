// A panel picture kept from one update to the next, composed again only where something
// changed: under a gauge drawn again, moved, come or gone, each box cleared to what lies under
// the gauges and every gauge over it placed again, clipped to it, in drawing order. So a panel
// of many gauges of which a few move costs those few, and says which areas it redrew.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "draw/rgba_image.h"

namespace panelsim {

// One gauge in its box: `place` draws it over what is under it, only within the clip given.
struct CanvasLayer {
  std::size_t id = 0;  // the same gauge keeps its id from update to update
  PixelRect box;
  bool redrawn = false;  // it draws otherwise than at the last compose
  std::function<void(RgbaImage& target, const PixelRect& clip)> place;
};

// A layer of a picture at its box's size, placed with its alpha.
CanvasLayer picture_layer(std::size_t id, const RgbaImage& picture, int x, int y, bool redrawn);

class PanelCanvas {
 public:
  // The panel over `background` (its size is the panel's) or, without one, over `ground` at
  // `width` x `height`. The areas composed again (the whole panel when its size, its
  // background or its ground changed, or at the first call); none when nothing changed.
  std::vector<PixelRect> compose(std::span<const CanvasLayer> layers, const RgbaImage* background, Rgba ground,
                                 int width, int height);
  const RgbaImage& picture() const { return picture_; }
  void forget() { placed_.clear(), composed_ = false; }  // the next compose draws everything

 private:
  struct Placed {
    std::size_t id;
    PixelRect box;
  };
  void clear(const PixelRect& area, const RgbaImage* background, Rgba ground);

  RgbaImage picture_;
  std::vector<Placed> placed_;  // in drawing order, as last composed
  const RgbaImage* background_ = nullptr;
  Rgba ground_ = 0;
  bool composed_ = false;
};

}  // namespace panelsim
