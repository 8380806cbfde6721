// Update + draw of an airspeed-like gauge, single-threaded, and the same frame composited by
// pixman from the same prepared textures as a reference. Run with --png=FILE to see the frame.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <string>

#include "airspeed_fixture.h"
#include "bitmap_cache.h"
#include "drum_travel.h"
#include "gauge_renderer.h"
#include "png_writer.h"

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

void DrawGauge(benchmark::State& state) {
  AirspeedFixture fixture;
  const auto input = fixture.g.input(fixture.dial->header);
  GaugeRenderer renderer;
  RgbaImage frame;
  fixture.update(airspeed_at(0));
  renderer.draw(input, frame);  // the first frame decodes and prepares the bitmaps
  std::int64_t n = 0;
  const std::size_t before = allocations;
  for (auto _ : state) {
    fixture.update(airspeed_at(n++));
    renderer.draw(input, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
  state.counters["allocations_per_frame"] = static_cast<double>(allocations - before) / static_cast<double>(n);
}
BENCHMARK(DrawGauge);

// A gauge drawn by a fresh renderer each time, as draw_gauge does: every bitmap decoded anew.
void DrawGaugeUncached(benchmark::State& state) {
  AirspeedFixture fixture;
  const auto input = fixture.g.input(fixture.dial->header);
  std::int64_t n = 0;
  for (auto _ : state) {
    fixture.update(airspeed_at(n++));
    benchmark::DoNotOptimize(draw_gauge(input).pixels.data());
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(DrawGaugeUncached);

// Two radio-like text fields on a face, their texts changing every frame.
void DrawTexts(benchmark::State& state) {
  testing::FixtureGauge g;
  g.add_bitmap(256, FixtureBitmap(149, 163, {152, 152, 152}));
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

struct PixmanFrame {
  AirspeedFixture& fixture;
  BitmapCache cache;
  RgbaImage target;
  pixman_image_t* dst = nullptr;
  pixman_image_t* dial = nullptr;
  pixman_image_t* needles[3] = {};
  pixman_image_t* strips[5] = {};
  pixman_image_t* masks[5] = {};
  std::vector<std::vector<std::uint8_t>> mask_bytes;

  explicit PixmanFrame(AirspeedFixture& f) : fixture(f), target(272, 270) {
    const BitmapSource bitmaps = [&f](std::int32_t id) { return f.g.bitmap(id); };
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 272, 270, target.pixels.data(), 272 * 4);
    dial = wrap(cache.texture(bitmaps, f.dial->header.bitmap_id, true, 256));
    for (int i = 0; i < 3; ++i) {
      needles[i] = wrap(cache.texture(bitmaps, f.needles[i]->header.bitmap_id, true, 256));
      pixman_image_set_filter(needles[i], PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    mask_bytes.resize(5);
    for (int i = 0; i < 5; ++i) {
      strips[i] = wrap(cache.texture(bitmaps, f.drums[i]->header.bitmap_id, false, 256));
      pixman_image_set_filter(strips[i], PIXMAN_FILTER_BILINEAR, nullptr, 0);
      const PaletteImage& m = cache.image(bitmaps, f.drums[i]->header.bitmap_id + 3);
      const int stride = (m.width + 3) & ~3;
      mask_bytes[i].assign(static_cast<size_t>(stride) * m.height, 0);
      for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) mask_bytes[i][y * stride + x] = (m.colour_at(x, y) & 0xFFFFFF) ? 255 : 0;
      }
      masks[i] = pixman_image_create_bits(PIXMAN_a8, m.width, m.height,
                                          reinterpret_cast<std::uint32_t*>(mask_bytes[i].data()), stride);
    }
  }
  ~PixmanFrame() {
    for (pixman_image_t* i : needles) pixman_image_unref(i);
    for (pixman_image_t* i : strips) pixman_image_unref(i);
    for (pixman_image_t* i : masks) pixman_image_unref(i);
    pixman_image_unref(dial);
    pixman_image_unref(dst);
  }

  void draw() {
    pixman_image_composite32(PIXMAN_OP_SRC, dial, nullptr, dst, 0, 0, 0, 0, 0, 0, 272, 270);
    for (int i = 0; i < 5; ++i) {
      const auto& drum = *fixture.drums[i];
      const int strip_h = pixman_image_get_height(strips[i]), mask_w = pixman_image_get_width(masks[i]),
                mask_h = pixman_image_get_height(masks[i]);
      const MovingImageDescription travel{0, false, drum.x_min, drum.x_max, 0, false, drum.y_min, drum.y_max};
      const StripPlacement p = place_strip(pixman_image_get_width(strips[i]), strip_h, mask_w, mask_h, travel, 0,
                                           fixture.g.states[&drum.header].moving_y);
      pixman_transform_t move;
      pixman_transform_init_translate(&move, 0, pixman_double_to_fixed(p.offset_y));
      pixman_image_set_transform(strips[i], &move);
      pixman_image_composite32(PIXMAN_OP_OVER, strips[i], masks[i], dst, 0, 0, 0, 0, drum.header.position.x,
                               drum.header.position.y, mask_w, mask_h);
    }
    for (int i = 0; i < 3; ++i) draw_needle(*fixture.needles[i], needles[i]);
  }

  // Target pixel centres (x + 0.5) map to texel centres: s = pivot + R^T (d - position).
  void draw_needle(const gauge::NeedleElement& needle, pixman_image_t* image) {
    const double degrees = fixture.g.states[&needle.header].needle_degrees;
    const double t = (degrees - 90) * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
    const double px = needle.header.position.x + 0.5, py = needle.header.position.y + 0.5;
    const double ox = needle.header.pivot.x + 0.5 - (c * px + s * py);
    const double oy = needle.header.pivot.y + 0.5 - (-s * px + c * py);
    pixman_transform_t m = {{{pixman_double_to_fixed(c), pixman_double_to_fixed(s), pixman_double_to_fixed(ox)},
                             {pixman_double_to_fixed(-s), pixman_double_to_fixed(c), pixman_double_to_fixed(oy)},
                             {0, 0, pixman_fixed_1}}};
    pixman_image_set_transform(image, &m);
    // The turned bitmap's bounding box, one texel of filter reach around it.
    const int w = pixman_image_get_width(image), h = pixman_image_get_height(image);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (double u : {-1.0, static_cast<double>(w)}) {
      for (double v : {-1.0, static_cast<double>(h)}) {
        const double du = u - needle.header.pivot.x, dv = v - needle.header.pivot.y;
        const double x = needle.header.position.x + c * du - s * dv, y = needle.header.position.y + s * du + c * dv;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    const int bx = std::max(0, static_cast<int>(std::floor(x0))), by = std::max(0, static_cast<int>(std::floor(y0)));
    const int ex = std::min(272, static_cast<int>(std::ceil(x1)) + 1),
              ey = std::min(270, static_cast<int>(std::ceil(y1)) + 1);
    if (ex > bx && ey > by) {
      pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, dst, bx, by, 0, 0, bx, by, ex - bx, ey - by);
    }
  }
};

void PixmanReference(benchmark::State& state) {
  AirspeedFixture fixture;
  PixmanFrame frame(fixture);
  std::int64_t n = 0;
  for (auto _ : state) {
    fixture.update(airspeed_at(n++));
    frame.draw();
    benchmark::DoNotOptimize(frame.target.pixels.data());
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(PixmanReference);

// Writes this renderer's frame and pixman's at the same update, for looking at both.
void write_frames(const std::string& path, int updates) {
  AirspeedFixture fixture;
  PixmanFrame reference(fixture);
  for (int i = 0; i < updates; ++i) fixture.update(airspeed_at(i));
  write_png(path, draw_gauge(fixture.g.input(fixture.dial->header)));
  reference.draw();
  for (Rgba& p : reference.target.pixels) p |= 0xFF000000u;
  write_png(path + ".pixman.png", reference.target);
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
