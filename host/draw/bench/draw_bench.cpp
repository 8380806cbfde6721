// The real airspeed indicator (the native twin of vq727_asi) on a panel of its own, updated by
// the host (its value routines called, needles turned, drums moved; no trace) and drawn,
// single-threaded; beside it the same update with the same elements composited by pixman from
// the same prepared textures, as a reference. Run with --png=FILE to see both frames.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <numbers>
#include <string>

#include "core/element_kinds.h"
#include "core/panel.h"
#include "draw/bitmap_cache.h"
#include "draw/drum_travel.h"
#include "draw/gauge_renderer.h"
#include "draw/png_writer.h"
#include "draw/tests/fixture_gauge.h"
#include "host_vocabulary.h"

// Every allocation of the program, so a frame can show that it makes none.
static std::size_t allocations = 0;
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC takes the replaced pair for a mismatch of new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace panelsim::bench {
namespace {

// Airspeed sweeping 60 to 450 knots and back, so needles turn and drums roll.
double airspeed_at(std::int64_t frame) { return 255 + 195 * std::sin(frame * 0.01); }

// The airspeed indicator on a panel of its own, its trace going nowhere.
struct Airspeed {
  Trace trace;
  Panel panel{trace};
  PanelGauge& gauge;
  std::int64_t updates = 0;

  Airspeed() : gauge(panel.add_gauge("asi", AIRSPEED_MODULE)) { panel.start(); }
  ~Airspeed() { panel.stop(); }
  // One host update at the next airspeed of the sweep.
  void update() {
    panel.simulator().set_variable(gauge::TokenAirspeed, airspeed_at(updates++));
    panel.tick();
  }
  GaugeFrame frame() const { return gauge.frame(1.0); }
};

// Rates per thing done: "frame" for a drawing, "update" for a host update alone.
void count(benchmark::State& state, const std::string& thing, std::int64_t done, std::size_t allocations_before) {
  state.counters[thing + "s_per_second"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["allocations_per_" + thing] =
      static_cast<double>(allocations - allocations_before) / static_cast<double>(std::max<std::int64_t>(1, done));
}
void count_frames(benchmark::State& state, std::int64_t frames, std::size_t allocations_before) {
  count(state, "frame", frames, allocations_before);
}

// The host's update alone: what the drawing figures below include besides the drawing.
void AirspeedUpdate(benchmark::State& state) {
  Airspeed asi;
  asi.update();
  const std::size_t before = allocations;
  std::int64_t n = 0;
  for (auto _ : state) {
    asi.update();
    ++n;
  }
  count(state, "update", n, before);
}
BENCHMARK(AirspeedUpdate);

void AirspeedUpdateAndDraw(benchmark::State& state) {
  Airspeed asi;
  GaugeRenderer renderer;
  RgbaImage frame;
  asi.update();
  renderer.draw(asi.frame(), frame);  // the first frame decodes and prepares the bitmaps
  const std::size_t before = allocations;
  std::int64_t n = 0;
  for (auto _ : state) {
    asi.update();
    renderer.draw(asi.frame(), frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    ++n;
  }
  count_frames(state, n, before);
}
BENCHMARK(AirspeedUpdateAndDraw);

// The drawing alone by a fresh renderer each time, as draw_gauge does: every bitmap decoded anew.
void AirspeedDrawUncached(benchmark::State& state) {
  Airspeed asi;
  asi.update();
  std::int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(draw_gauge(asi.frame()).pixels.data());
    ++n;
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(AirspeedDrawUncached);

// Two radio-like text fields on a face, their texts changing every frame.
void DrawTexts(benchmark::State& state) {
  testing::FixtureGauge g;
  g.add_bitmap(256, testing::FixtureBitmap(149, 163, {152, 152, 152}));
  auto& face = g.make<gauge::StaticImageElement>(gauge::KindStaticImage, 256);
  char buffers[2][7] = {};
  std::vector<gauge::ElementHeader*> texts;
  for (int i = 0; i < 2; ++i) {
    auto& t = g.make<gauge::StringElement>(gauge::KindString, -1, {17, 19 + 32 * i});
    t.box_size = {97, 26};
    t.text_colour = 0x0000FF;
    std::strcpy(t.font_name, "Courier New");
    t.font_weight = 400;
    t.text_format = 0x25;
    t.max_chars = 6;
    t.text = buffers[i];
    texts.push_back(&t.header);
  }
  g.attach(face.header, texts);
  const auto input = g.input(face.header);
  GaugeRenderer renderer;
  RgbaImage frame;
  std::int64_t n = 0;
  const std::size_t before = allocations;
  for (auto _ : state) {
    const int hundredths = 10800 + static_cast<int>(n++ % 1000) * 5;
    std::snprintf(buffers[0], sizeof buffers[0], "%d.%02d", hundredths / 100, hundredths % 100);
    std::snprintf(buffers[1], sizeof buffers[1], "%d.%02d", 11170 / 100, 11170 % 100);
    renderer.draw(input, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
  state.counters["allocations_per_frame"] = static_cast<double>(allocations - before) / static_cast<double>(n);
}
BENCHMARK(DrawTexts);

// pixman image over a texture's texels (premultiplied, bytes R, G, B, A). Source and target are
// both named a8r8g8b8, which swaps the names of red and blue alike and leaves the arithmetic as
// it is, but lets pixman take its fastest paths.
pixman_image_t* wrap(const Texture& t) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, t.width, t.height,
                                  const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(t.row(0))),
                                  t.stride * 4);
}

// A gauge's shown elements composited by pixman from the textures the renderer prepares: the
// root as the ground, images and icons over it, drums through their windows, needles turned
// with bilinear filtering. pixman draws no text: string elements are skipped (the airspeed
// indicator has none).
class PixmanGauge {
 public:
  ~PixmanGauge() {
    for (auto& [texture, image] : images_) pixman_image_unref(image);
    for (auto& [id, mask] : masks_) pixman_image_unref(mask.image);
    if (dst_) pixman_image_unref(dst_);
  }

  const RgbaImage& draw(const GaugeFrame& gauge) {
    const ElementDescription& root = gauge.elements.front();
    if (!dst_) {
      const PaletteImage& ground = cache_.image(gauge.bitmap, root.bitmap_id);
      target_ = RgbaImage(ground.width, ground.height);
      dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, target_.width, target_.height, target_.pixels.data(),
                                      target_.width * 4);
    }
    for (std::size_t i = 0; i < gauge.elements.size(); ++i) {
      if (gauge.states[i].visible()) draw_element(gauge, gauge.elements[i], gauge.states[i], i == 0);
    }
    return target_;
  }

 private:
  struct Mask {
    std::vector<std::uint8_t> bytes;
    pixman_image_t* image = nullptr;
  };

  pixman_image_t* image_of(const Texture& t) {
    auto [at, added] = images_.try_emplace(&t, nullptr);
    if (added) at->second = wrap(t);
    return at->second;
  }

  pixman_image_t* mask_of(const BitmapSource& bitmaps, std::int32_t id) {
    auto [at, added] = masks_.try_emplace(id);
    if (added) {
      const PaletteImage& m = cache_.image(bitmaps, id);
      const int stride = (m.width + 3) & ~3;
      at->second.bytes.assign(static_cast<size_t>(stride) * m.height, 0);
      for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) at->second.bytes[y * stride + x] = (m.colour_at(x, y) & 0xFFFFFF) ? 255 : 0;
      }
      at->second.image = pixman_image_create_bits(PIXMAN_a8, m.width, m.height,
                                                  reinterpret_cast<std::uint32_t*>(at->second.bytes.data()), stride);
    }
    return at->second.image;
  }

  void draw_element(const GaugeFrame& gauge, const ElementDescription& element, const ElementState& state,
                    bool is_root) {
    const bool keyed = state.draw_flags & gauge::DrawTransparent;
    const int bright = (state.draw_flags & gauge::DrawBright) ? 256 : static_cast<int>(gauge.brightness * 256);
    const BitmapSource& bitmaps = gauge.bitmap;
    auto over = [&](std::int32_t id, gauge::PixelPoint at) {
      pixman_image_t* image = image_of(cache_.texture(bitmaps, id, keyed, bright));
      pixman_image_composite32(is_root ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, image, nullptr, dst_, 0, 0, 0, 0, at.x, at.y,
                               pixman_image_get_width(image), pixman_image_get_height(image));
    };
    std::visit(Overloaded{
                   [&](const StaticImageDescription&) { over(element.bitmap_id, element.position); },
                   [&](const IconDescription& icon) {
                     const std::int32_t shown = std::clamp(state.icon_image, 0, std::max(1, icon.image_count) - 1);
                     over(element.bitmap_id + gauge::ImageStep * shown, element.position);
                   },
                   [&](const MovingImageDescription& drum) {
                     pixman_image_t* strip = image_of(cache_.texture(bitmaps, element.bitmap_id, keyed, bright));
                     pixman_image_set_filter(strip, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                     pixman_image_t* mask = mask_of(bitmaps, element.bitmap_id + gauge::ImageStep);
                     const int mask_w = pixman_image_get_width(mask), mask_h = pixman_image_get_height(mask);
                     const StripPlacement p = place_strip(pixman_image_get_width(strip), pixman_image_get_height(strip),
                                                          mask_w, mask_h, drum, state.moving_x, state.moving_y);
                     pixman_transform_t move;
                     pixman_transform_init_translate(&move, pixman_double_to_fixed(p.offset_x),
                                                     pixman_double_to_fixed(p.offset_y));
                     pixman_image_set_transform(strip, &move);
                     pixman_image_composite32(PIXMAN_OP_OVER, strip, mask, dst_, 0, 0, 0, 0, element.position.x,
                                              element.position.y, mask_w, mask_h);
                   },
                   [&](const NeedleDescription&) {
                     draw_needle(element, state.needle_degrees,
                                 image_of(cache_.texture(bitmaps, element.bitmap_id, true, bright)));
                   },
                   [](const StringDescription&) {},
               },
               element.kind);
  }

  // Target pixel centres (x + 0.5) map to texel centres: s = pivot + R^T (d - position).
  void draw_needle(const ElementDescription& needle, double degrees, pixman_image_t* image) {
    const double t = (degrees - 90) * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
    const double px = needle.position.x + 0.5, py = needle.position.y + 0.5;
    const double ox = needle.pivot.x + 0.5 - (c * px + s * py);
    const double oy = needle.pivot.y + 0.5 - (-s * px + c * py);
    pixman_transform_t m = {{{pixman_double_to_fixed(c), pixman_double_to_fixed(s), pixman_double_to_fixed(ox)},
                             {pixman_double_to_fixed(-s), pixman_double_to_fixed(c), pixman_double_to_fixed(oy)},
                             {0, 0, pixman_fixed_1}}};
    pixman_image_set_transform(image, &m);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // The turned bitmap's bounding box, one texel of filter reach around it.
    const int w = pixman_image_get_width(image), h = pixman_image_get_height(image);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (double u : {-1.0, static_cast<double>(w)}) {
      for (double v : {-1.0, static_cast<double>(h)}) {
        const double du = u - needle.pivot.x, dv = v - needle.pivot.y;
        const double x = needle.position.x + c * du - s * dv, y = needle.position.y + s * du + c * dv;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    const int bx = std::max(0, static_cast<int>(std::floor(x0))), by = std::max(0, static_cast<int>(std::floor(y0)));
    const int ex = std::min(target_.width, static_cast<int>(std::ceil(x1)) + 1),
              ey = std::min(target_.height, static_cast<int>(std::ceil(y1)) + 1);
    if (ex > bx && ey > by) {
      pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, dst_, bx, by, 0, 0, bx, by, ex - bx, ey - by);
    }
  }

  BitmapCache cache_;
  RgbaImage target_;
  pixman_image_t* dst_ = nullptr;
  std::map<const Texture*, pixman_image_t*> images_;
  std::map<std::int32_t, Mask> masks_;
};

void AirspeedUpdateAndPixman(benchmark::State& state) {
  Airspeed asi;
  PixmanGauge pixman;
  asi.update();
  pixman.draw(asi.frame());  // the first frame prepares the textures and masks
  const std::size_t before = allocations;
  std::int64_t n = 0;
  for (auto _ : state) {
    asi.update();
    benchmark::DoNotOptimize(pixman.draw(asi.frame()).pixels.data());
    ++n;
  }
  count_frames(state, n, before);
}
BENCHMARK(AirspeedUpdateAndPixman);

// Writes this renderer's frame and pixman's at the same update, for looking at both.
void write_frames(const std::string& path, int updates) {
  Airspeed asi;
  for (int i = 0; i < updates; ++i) asi.update();
  write_png(path, draw_gauge(asi.frame()));
  PixmanGauge pixman;
  RgbaImage reference = pixman.draw(asi.frame());
  for (Rgba& p : reference.pixels) p |= 0xFF000000u;
  write_png(path + ".pixman.png", reference);
}

}  // namespace
}  // namespace panelsim::bench

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--png=", 6) == 0) {
      panelsim::bench::write_frames(argv[i] + 6, 400);
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
