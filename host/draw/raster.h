// Pixel work: placing, turning and windowing textures on an RGBA image. Every routine clips
// to the image and writes opaque pixels, except the clear texels of a keyed ground.
#pragma once

#include "draw/dib.h"
#include "draw/drum_travel.h"
#include "draw/rgba_image.h"
#include "draw/texture.h"
#include "records.h"

namespace panelsim {

// The texture at `top_left`; clear texels leave what lies under them.
void draw_texture(RgbaImage& target, const Texture& texture, gauge::PixelPoint top_left);

// The texture as the whole ground of a target of its own size: clear texels stay clear, so
// what lies under the gauge on the panel shows through a DrawTransparent root.
void draw_ground(RgbaImage& target, const Texture& texture);

// The texture turned about `pivot` (its own pixels, may lie outside it), which lands on
// `position`. degrees: clockwise from straight up; the texture's +x axis is the needle's
// direction. Bilinear sampling, so the edges are antialiased.
void draw_turned(RgbaImage& target, const Texture& texture, gauge::PixelPoint position, gauge::PixelPoint pivot,
                 double degrees);

// The strip seen through the window of `mask` (pixels that are not pure black) at `position`.
void draw_windowed(RgbaImage& target, const Texture& strip, const WindowRuns& window, gauge::PixelPoint position,
                   const StripPlacement& placement);

// Premultiplied `source` over the opaque `target` pixel.
inline Rgba over(Rgba source, Rgba target) {
  const std::uint32_t keep = 256 - alpha_of(source);
  const std::uint32_t rb = (((target & 0x00FF00FF) * keep) >> 8) & 0x00FF00FF;
  const std::uint32_t g = (((target & 0x0000FF00) * keep) >> 8) & 0x0000FF00;
  return (source + rb + g) | 0xFF000000u;
}

}  // namespace panelsim
