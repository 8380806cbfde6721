#include "draw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace panelsim {
namespace {

// Weight f of b against a, f from 0 to 256; both premultiplied. Two channels per multiply.
inline Rgba lerp(Rgba a, Rgba b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
  const std::uint32_t ag = ((((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
  return rb | (ag << 8);
}

// Values of t for which lo < a + b t < hi; `none` when there are none.
struct Span {
  double low, high;
  bool none() const { return !(low <= high); }
};
Span solve(double a, double b, double lo, double hi) {
  if (std::abs(b) < 1e-12) {
    return (a > lo && a < hi) ? Span{-1e9, 1e9} : Span{1, 0};
  }
  const double t1 = (lo - a) / b, t2 = (hi - a) / b;
  return {std::min(t1, t2), std::max(t1, t2)};
}

constexpr double FixedOne = 65536.0;

}  // namespace

void draw_texture(RgbaImage& target, const Texture& texture, gauge::PixelPoint top_left) {
  const int x0 = std::max(0, top_left.x), x1 = std::min(target.width, top_left.x + texture.width);
  const int y0 = std::max(0, top_left.y), y1 = std::min(target.height, top_left.y + texture.height);
  if (x0 >= x1 || y0 >= y1) return;
  const int count = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    const Rgba* src = texture.row(y - top_left.y) + (x0 - top_left.x);
    Rgba* dst = target.row(y) + x0;
    // Texels are either opaque or clear here (no filtering), so a choice per pixel suffices.
    for (int i = 0; i < count; ++i) dst[i] = (src[i] >> 24) ? src[i] : dst[i];
  }
}

void draw_turned(RgbaImage& target, const Texture& texture, gauge::PixelPoint position, gauge::PixelPoint pivot,
                 double degrees) {
  // Pixel centres sit on whole coordinates: the pivot texel lands exactly on the position pixel.
  const double turn = (degrees - 90.0) * std::numbers::pi / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  const double w = texture.width, h = texture.height;

  // Filtered reads reach one texel past the bitmap, so that is the footprint.
  double min_y = 1e18, max_y = -1e18;
  for (double u : {-1.0, w}) {
    for (double v : {-1.0, h}) {
      const double dy = s * (u - pivot.x) + c * (v - pivot.y);
      min_y = std::min(min_y, dy);
      max_y = std::max(max_y, dy);
    }
  }
  const int row0 = std::max(0, static_cast<int>(std::floor(position.y + min_y)));
  const int row1 = std::min(target.height - 1, static_cast<int>(std::ceil(position.y + max_y)));

  const std::int32_t step_x = static_cast<std::int32_t>(std::lround(c * FixedOne));
  const std::int32_t step_y = static_cast<std::int32_t>(std::lround(-s * FixedOne));
  const std::uint32_t limit_x = static_cast<std::uint32_t>(texture.width) + 1;
  const std::uint32_t limit_y = static_cast<std::uint32_t>(texture.height) + 1;
  const Rgba* texels = texture.texels.data();
  const int stride = texture.stride;

  for (int py = row0; py <= row1; ++py) {
    const double dv = py - position.y;
    // Source point for target column px: (a_x + c t, a_y - s t) with t = px - position.x.
    const double a_x = pivot.x + s * dv, a_y = pivot.y + c * dv;
    const Span sx = solve(a_x, c, -1.0, w), sy = solve(a_y, -s, -1.0, h);
    const Span t{std::max(sx.low, sy.low), std::min(sx.high, sy.high)};
    if (t.none()) continue;
    const int px0 = std::max(0, static_cast<int>(std::ceil(position.x + t.low)));
    const int px1 = std::min(target.width - 1, static_cast<int>(std::floor(position.x + t.high)));
    if (px0 > px1) continue;

    const double t0 = px0 - position.x;
    // Coordinates in the bordered texture (+1), 16.16 fixed point.
    std::int32_t fx = static_cast<std::int32_t>(std::lround((a_x + c * t0 + 1.0) * FixedOne));
    std::int32_t fy = static_cast<std::int32_t>(std::lround((a_y - s * t0 + 1.0) * FixedOne));
    Rgba* dst = target.row(py);
    for (int px = px0; px <= px1; ++px, fx += step_x, fy += step_y) {
      const std::uint32_t ix = static_cast<std::uint32_t>(fx >> 16), iy = static_cast<std::uint32_t>(fy >> 16);
      if (ix >= limit_x || iy >= limit_y) continue;
      const Rgba* top = texels + static_cast<size_t>(iy) * stride + ix;
      const Rgba* bottom = top + stride;
      if ((top[0] | top[1] | bottom[0] | bottom[1]) == 0) continue;
      const std::uint32_t wx = (static_cast<std::uint32_t>(fx) >> 8) & 0xFF;
      const std::uint32_t wy = (static_cast<std::uint32_t>(fy) >> 8) & 0xFF;
      const Rgba sample = lerp(lerp(top[0], top[1], wx), lerp(bottom[0], bottom[1], wx), wy);
      if (sample >> 24) dst[px] = over(sample, dst[px]);
    }
  }
}

void draw_windowed(RgbaImage& target, const Texture& strip, const WindowRuns& window, gauge::PixelPoint position,
                   const StripPlacement& placement) {
  const int shift_x = static_cast<int>(std::lround(placement.offset_x));
  const double base = std::floor(placement.offset_y);
  const int first_row = static_cast<int>(base);
  const std::uint32_t weight = static_cast<std::uint32_t>(std::lround((placement.offset_y - base) * 256.0));

  // A strip row, wrapped by the period; the clear border row when there is none.
  auto strip_row = [&](int r) {
    if (placement.period > 0) {
      while (r >= strip.height) r -= placement.period;
      while (r < 0) r += placement.period;
    }
    return (r >= 0 && r < strip.height) ? strip.row(r) : strip.row(-1);
  };

  const int rows = static_cast<int>(window.first.size()) - 1;
  const int y0 = std::max(0, position.y), y1 = std::min(target.height, position.y + rows);
  for (int y = y0; y < y1; ++y) {
    const int my = y - position.y;
    const Rgba* upper = strip_row(first_row + my);
    const Rgba* lower = strip_row(first_row + my + 1);
    const bool whole = upper != strip.row(-1) && lower != strip.row(-1) && strip.opaque;
    Rgba* dst = target.row(y);
    for (int r = window.first[my]; r < window.first[my + 1]; ++r) {
      // Columns of the run that lie on the target and on the strip.
      const int begin = std::max({window.runs[r].begin, -position.x, -shift_x});
      const int end = std::min({window.runs[r].end, target.width - position.x, strip.width - shift_x});
      Rgba* out = dst + position.x;
      const Rgba* a = upper + shift_x;
      const Rgba* b = lower + shift_x;
      if (whole && weight == 0) {
        if (end > begin) std::memcpy(out + begin, a + begin, sizeof(Rgba) * (end - begin));
      } else if (whole) {
        for (int x = begin; x < end; ++x) out[x] = lerp(a[x], b[x], weight);
      } else {
        for (int x = begin; x < end; ++x) {
          const Rgba sample = weight == 0 ? a[x] : lerp(a[x], b[x], weight);
          if (sample >> 24) out[x] = over(sample, out[x]);
        }
      }
    }
  }
}

void draw_ground(RgbaImage& target, const Texture& texture) {
  const int width = std::min(target.width, texture.width), height = std::min(target.height, texture.height);
  for (int y = 0; y < height; ++y) {
    const Rgba* src = texture.row(y);
    Rgba* dst = target.row(y);
    std::memcpy(dst, src, sizeof(Rgba) * static_cast<size_t>(width));
  }
}

}  // namespace panelsim
