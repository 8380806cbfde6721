// Several gauge pictures on one panel picture, each scaled into its own box.
#pragma once

#include <span>

#include "draw/image_resize.h"
#include "draw/rgba_image.h"

namespace panelsim {

struct PanelPlacement {
  const RgbaImage* image = nullptr;
  int x = 0, y = 0, width = 0, height = 0;  // the box on the panel
};

// Gauges are drawn in the order given, over the ground colour, clipped to the panel.
RgbaImage compose_panel(int width, int height, std::span<const PanelPlacement> gauges, Rgba ground = rgba(48, 48, 48));

// `picture` over `target` at x, y with its alpha, clipped.
void place_image(RgbaImage& target, const RgbaImage& picture, int x, int y);
// The same, only within the clip's box (x, y, width, height), as if placed whole.
void place_image_within(RgbaImage& target, const RgbaImage& picture, int x, int y, int clip_x, int clip_y,
                        int clip_width, int clip_height);

}  // namespace panelsim
