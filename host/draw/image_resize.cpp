#include "draw/image_resize.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace panelsim {
namespace {

// For each target sample, the source samples it reads and their weights (summing to 1).
struct Taps {
  int first = 0;
  std::vector<float> weights;
  int end() const { return first + static_cast<int>(weights.size()); }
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

// The targets from..to - 1 whose samples read any of source samples lo..hi - 1; none: {0, 0}.
std::pair<int, int> targets_reading(const std::vector<Taps>& taps, int lo, int hi) {
  int from = static_cast<int>(taps.size()), to = 0;
  for (int d = 0; d < static_cast<int>(taps.size()); ++d) {
    const Taps& t = taps[static_cast<size_t>(d)];
    if (t.first < hi && lo < t.end()) from = std::min(from, d), to = d + 1;
  }
  return from < to ? std::pair{from, to} : std::pair{0, 0};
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

// What one scaling works in: the taps both ways, the source's rows summed across into
// premultiplied floats (target width x source height), and the buffers of one row.
struct Passes {
  std::vector<Taps> across, down;
  std::vector<Premultiplied> line, rows, sums;

  void size_for(const RgbaImage& source, int width, int height) {
    across = filter_taps(source.width, width);
    down = filter_taps(source.height, height);
    line.resize(static_cast<size_t>(source.width));
    rows.resize(static_cast<size_t>(width) * source.height);
    sums.resize(static_cast<size_t>(width));
  }

  // Source rows y0..y1 - 1 summed across into targets x0..x1 - 1, premultiplying only the
  // source pixels those read.
  void sum_across(const RgbaImage& source, int x0, int x1, int y0, int y1) {
    if (x0 >= x1) return;
    int lo = source.width, hi = 0;
    for (int x = x0; x < x1; ++x) {
      lo = std::min(lo, across[static_cast<size_t>(x)].first);
      hi = std::max(hi, across[static_cast<size_t>(x)].end());
    }
    const size_t width = across.size();
    for (int y = y0; y < y1; ++y) {
      std::transform(source.row(y) + lo, source.row(y) + hi, line.begin() + lo, premultiply);
      for (int x = x0; x < x1; ++x) {
        const Taps& t = across[static_cast<size_t>(x)];
        store(rows[static_cast<size_t>(y) * width + static_cast<size_t>(x)],
              weighted_sum(line.data() + t.first, 1, t.weights));
      }
    }
  }

  // Target rows y0..y1 - 1, columns x0..x1 - 1. Each sums its source rows one whole row at a
  // time, in the same order per pixel as one pixel alone would: the memory is read in order.
  void sum_down(RgbaImage& out, int x0, int x1, int y0, int y1) {
    const size_t width = across.size();
    for (int y = y0; y < y1; ++y) {
      const Taps& t = down[static_cast<size_t>(y)];
      std::fill(sums.begin() + x0, sums.begin() + x1, Premultiplied{});
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const Premultiplied* row = rows.data() + (static_cast<size_t>(t.first) + k) * width;
        const __m128 weight = _mm_set1_ps(t.weights[k]);
        for (int x = x0; x < x1; ++x) {
          float* sum = sums[static_cast<size_t>(x)].data();
          _mm_storeu_ps(sum, _mm_add_ps(_mm_loadu_ps(sum), _mm_mul_ps(_mm_loadu_ps(row[x].data()), weight)));
        }
      }
      for (int x = x0; x < x1; ++x) out.at(x, y) = unpremultiply(sums[static_cast<size_t>(x)]);
    }
  }

  void whole(const RgbaImage& source, RgbaImage& out) {
    size_for(source, out.width, out.height);
    sum_across(source, 0, out.width, 0, source.height);
    sum_down(out, 0, out.width, 0, out.height);
  }
};

bool nothing_to_scale(const RgbaImage& source, int width, int height) {
  return width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0;
}

}  // namespace

RgbaImage resize_image(const RgbaImage& source, int width, int height) {
  if (nothing_to_scale(source, width, height)) return RgbaImage(0, 0);
  if (width == source.width && height == source.height) return source;
  RgbaImage out(width, height, 0);  // first: a size past the limit is refused before any table is made
  thread_local Passes passes;       // kept by the thread: a replay shrinks every frame onto its sheet
  passes.whole(source, out);
  return out;
}

struct KeptResize::Tables {
  Passes passes;
  RgbaImage source, out;                    // the source last scaled, and its scaling; passes.rows its rows pass
  std::vector<std::pair<int, int>> worked;  // per source row: the targets across worked again
  bool kept = false;
};

KeptResize::KeptResize() : tables_(std::make_unique<Tables>()) {}
KeptResize::~KeptResize() = default;
KeptResize::KeptResize(KeptResize&&) noexcept = default;
KeptResize& KeptResize::operator=(KeptResize&&) noexcept = default;

namespace {

// The columns first to end - 1 where two rows of `width` pixels differ; first == end when none.
std::pair<int, int> differing(const Rgba* a, const Rgba* b, int width) {
  if (std::equal(a, a + width, b)) return {0, 0};
  int first = 0, end = width;
  while (a[first] == b[first]) ++first;
  while (a[end - 1] == b[end - 1]) --end;
  return {first, end};
}

}  // namespace

const RgbaImage& KeptResize::update(const RgbaImage& source, int width, int height) {
  Tables& t = *tables_;
  const bool same_sizes = t.kept && t.source.width == source.width && t.source.height == source.height &&
                          t.out.width == width && t.out.height == height;
  if (!same_sizes) {
    t.kept = false;
    if (nothing_to_scale(source, width, height) || (width == source.width && height == source.height)) {
      t.out = resize_image(source, width, height);
      return t.out;
    }
    t.out = RgbaImage(width, height, 0);
    t.passes.whole(source, t.out);
    t.source = source;
    t.worked.assign(static_cast<size_t>(source.height), {0, 0});
    t.kept = true;
    return t.out;
  }
  // The rows pass again over each changed row's span, then each target row that reads one.
  for (int y = 0; y < source.height; ++y) {
    const auto [first, end] = differing(source.row(y), t.source.row(y), source.width);
    std::pair<int, int> targets{0, 0};
    if (first < end) {
      std::copy(source.row(y) + first, source.row(y) + end, t.source.row(y) + first);
      targets = targets_reading(t.passes.across, first, end);
      t.passes.sum_across(source, targets.first, targets.second, y, y + 1);
    }
    t.worked[static_cast<size_t>(y)] = targets;
  }
  for (int y = 0; y < height; ++y) {
    const Taps& taps = t.passes.down[static_cast<size_t>(y)];
    int x0 = width, x1 = 0;
    for (int r = taps.first; r < taps.end(); ++r) {
      const auto [from, to] = t.worked[static_cast<size_t>(r)];
      if (from < to) x0 = std::min(x0, from), x1 = std::max(x1, to);
    }
    if (x0 < x1) t.passes.sum_down(t.out, x0, x1, y, y + 1);
  }
  return t.out;
}

}  // namespace panelsim
