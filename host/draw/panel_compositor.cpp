/*
 * Blends pictures over a target by their alpha. compose_panel() starts from a ground-filled panel
 * and puts each placement on it in turn, scaling those whose box differs from the picture's size,
 * so later ones cover earlier ones. place_image() gives the whole target as the clip to
 * place_image_within(), which does the pixel work.
 */
#include "draw/panel_compositor.h"

#include <algorithm>
#include <cstring>

namespace panelsim {
namespace {

// The end of the run of solid pixels (alpha 255) from `from`, at most `end`.
int solid_run(const Rgba* row, int from, int end) {
  while (from < end && alpha_of(row[from]) == 255) ++from;
  return from;
}

}  // namespace

void place_image(RgbaImage& target, const RgbaImage& picture, int x, int y) {
  place_image_within(target, picture, x, y, 0, 0, target.width, target.height);
}

void place_image_within(RgbaImage& target, const RgbaImage& picture, int x, int y, int clip_x, int clip_y,
                        int clip_width, int clip_height) {
  // The four bounds are in the picture's own pixels: with x = -3 and clip_x = 2, left is max(0, 3,
  // 5) = 5, which lands on target column 2.
  const int top = std::max({0, -y, clip_y - y});
  const int bottom = std::min({picture.height, target.height - y, clip_y + clip_height - y});
  const int left = std::max({0, -x, clip_x - x});
  const int right = std::min({picture.width, target.width - x, clip_x + clip_width - x});
  for (int py = top; py < bottom; ++py) {
    const Rgba* src = picture.row(py);
    Rgba* dst = target.row(y + py);
    for (int px = left; px < right; ++px) {
      // A run of solid pixels, most of a gauge, is copied as it is.
      const int solid = solid_run(src, px, right);
      if (solid > px) {
        std::memcpy(dst + x + px, src + px, sizeof(Rgba) * static_cast<std::size_t>(solid - px));
        // The loop's ++px then moves on to the first pixel after the run.
        px = solid - 1;
        continue;
      }
      const Rgba s = src[px];
      const std::uint32_t a = alpha_of(s);
      if (a == 0) continue;
      Rgba& d = dst[x + px];
      // Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 is (25600 + 12700 + 127)
      // / 255 = 150.
      auto mix = [a](std::uint32_t fg, std::uint32_t bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
      d = rgba(mix(red_of(s), red_of(d)), mix(green_of(s), green_of(d)), mix(blue_of(s), blue_of(d)),
               std::min<std::uint32_t>(255, a + alpha_of(d) * (255 - a) / 255));
    }
  }
}

RgbaImage compose_panel(int width, int height, std::span<const PanelPlacement> gauges, Rgba ground) {
  RgbaImage panel(std::max(0, width), std::max(0, height), ground);
  for (const PanelPlacement& g : gauges) {
    if (!g.image || g.width <= 0 || g.height <= 0) continue;
    if (g.image->width == g.width && g.image->height == g.height) {
      place_image(panel, *g.image, g.x, g.y);  // at its own size: no copy to make
    } else {
      // The scaled picture is a temporary that lives until place_image() returns.
      place_image(panel, resize_image(*g.image, g.width, g.height), g.x, g.y);
    }
  }
  return panel;
}

}  // namespace panelsim
