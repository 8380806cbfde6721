#include "draw/panel_compositor.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace panelsim {
namespace {

// For each target sample, the source samples it reads and their weights (summing to 1).
struct Taps {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Taps> filter_taps(int source_size, int target_size) {
  const double scale = static_cast<double>(source_size) / target_size;
  const double radius = std::max(1.0, scale);
  std::vector<Taps> taps(static_cast<size_t>(target_size));
  for (int d = 0; d < target_size; ++d) {
    const double centre = (d + 0.5) * scale - 0.5;
    const int lo = std::max(0, static_cast<int>(std::ceil(centre - radius)));
    const int hi = std::min(source_size - 1, static_cast<int>(std::floor(centre + radius)));
    Taps& t = taps[static_cast<size_t>(d)];
    t.first = lo;
    double sum = 0;
    for (int i = lo; i <= hi; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs(i - centre) / radius);
      t.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    if (t.weights.empty()) {  // a target sample past the last source sample reads it
      t.first = std::clamp(static_cast<int>(std::lround(centre)), 0, source_size - 1);
      t.weights.push_back(1.0f);
      sum = 1;
    }
    for (float& w : t.weights) w = static_cast<float>(w / sum);
  }
  return taps;
}

using Premultiplied = std::array<float, 4>;

// Each channel as a float times alpha / 255, alpha kept as it is: the lanes are multiplied as
// one channel alone would be.
Premultiplied premultiply(Rgba p) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(p));  // R, G, B, A from the lowest byte
  const __m128 channels = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
  const float a = alpha_of(p) / 255.0f;
  Premultiplied out;
  _mm_storeu_ps(out.data(), _mm_mul_ps(channels, _mm_setr_ps(a, a, a, 1.0f)));
  return out;
}

// std::lround(v) clamped to 0 to 255, without the library call: v + 0.5 is exact in double and
// truncation is the floor there, for every v the clamp lets through.
std::uint32_t round_channel(float v) {
  return static_cast<std::uint32_t>(std::clamp(static_cast<long>(static_cast<double>(v) + 0.5), 0L, 255L));
}

// The four channels at once: each lane is multiplied and added in the same order as one
// channel alone would be, so the sums are the same to the last bit.
__m128 weighted_sum(const Premultiplied* samples, size_t step, const std::vector<float>& weights) {
  __m128 sum = _mm_setzero_ps();
  for (size_t k = 0; k < weights.size(); ++k, samples += step)
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(samples->data()), _mm_set1_ps(weights[k])));
  return sum;
}

void store(Premultiplied& to, __m128 lanes) { _mm_storeu_ps(to.data(), lanes); }

Rgba unpremultiply(const Premultiplied& p) {
  const float a = std::clamp(p[3], 0.0f, 255.0f);
  if (a <= 0.0f) return 0;
  auto channel = [a](float v) { return round_channel(v * 255.0f / a); };
  return rgba(channel(p[0]), channel(p[1]), channel(p[2]), round_channel(a));
}

}  // namespace

RgbaImage resize_image(const RgbaImage& source, int width, int height) {
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return RgbaImage(0, 0);
  if (width == source.width && height == source.height) return source;
  RgbaImage out(width, height, 0);  // first: a size past the limit is refused before any table is made
  const std::vector<Taps> across = filter_taps(source.width, width);
  const std::vector<Taps> down = filter_taps(source.height, height);

  // Rows first, into premultiplied floats, then columns. The buffers stay with the thread: a
  // replay shrinks every frame onto its contact sheet.
  thread_local std::vector<Premultiplied> line, rows;
  line.resize(static_cast<size_t>(source.width));
  rows.resize(static_cast<size_t>(width) * source.height);
  for (int y = 0; y < source.height; ++y) {
    std::transform(source.row(y), source.row(y) + source.width, line.begin(), premultiply);
    for (int x = 0; x < width; ++x) {
      const Taps& t = across[static_cast<size_t>(x)];
      store(rows[static_cast<size_t>(y) * width + x], weighted_sum(line.data() + t.first, 1, t.weights));
    }
  }
  // Each output row sums its source rows one whole row at a time, in the same order per
  // pixel as one pixel alone would: the memory is read in order.
  thread_local std::vector<Premultiplied> sums;
  sums.resize(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    const Taps& t = down[static_cast<size_t>(y)];
    std::fill(sums.begin(), sums.end(), Premultiplied{});
    for (size_t k = 0; k < t.weights.size(); ++k) {
      const Premultiplied* row = rows.data() + (static_cast<size_t>(t.first) + k) * width;
      const __m128 weight = _mm_set1_ps(t.weights[k]);
      for (int x = 0; x < width; ++x) {
        float* sum = sums[static_cast<size_t>(x)].data();
        _mm_storeu_ps(sum, _mm_add_ps(_mm_loadu_ps(sum), _mm_mul_ps(_mm_loadu_ps(row[x].data()), weight)));
      }
    }
    for (int x = 0; x < width; ++x) out.at(x, y) = unpremultiply(sums[static_cast<size_t>(x)]);
  }
  return out;
}

void place_image(RgbaImage& target, const RgbaImage& picture, int x, int y) {
  place_image_within(target, picture, x, y, 0, 0, target.width, target.height);
}

void place_image_within(RgbaImage& target, const RgbaImage& picture, int x, int y, int clip_x, int clip_y,
                        int clip_width, int clip_height) {
  const int top = std::max({0, -y, clip_y - y});
  const int bottom = std::min({picture.height, target.height - y, clip_y + clip_height - y});
  const int left = std::max({0, -x, clip_x - x});
  const int right = std::min({picture.width, target.width - x, clip_x + clip_width - x});
  for (int py = top; py < bottom; ++py) {
    const Rgba* src = picture.row(py);
    Rgba* dst = target.row(y + py);
    for (int px = left; px < right; ++px) {
      const Rgba s = src[px];
      const std::uint32_t a = alpha_of(s);
      if (a == 0) continue;
      Rgba& d = dst[x + px];
      if (a == 255) {
        d = s;
        continue;
      }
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
      place_image(panel, resize_image(*g.image, g.width, g.height), g.x, g.y);
    }
  }
  return panel;
}

}  // namespace panelsim
