// The flight page's inputs: the film of frames (whole pictures and patches) rebuilds every
// frame exactly, the gauges' texts are read from a trace, and the flight's moments fall where
// the profile puts them.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "flight_events.h"
#include "frame_film.h"
#include "gauge_texts.h"

namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint32_t>;  // bytes R, G, B, A

constexpr int W = 40, H = 24;

// The process's own folder: other builds and runs test at the same time.
fs::path work_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("flight_page_test_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path write_png(const fs::path& path, const Pixels& pixels, int w = W, int h = H) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = w;
  png.height = h;
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) throw std::runtime_error("png");
  return path;
}

// Draws a film frame over `canvas` as the page does: a whole picture replaces it (on a cleared
// canvas), a patch's opaque pixels replace those under them and its transparent ones leave them.
void draw(Pixels& canvas, const flight::FilmFrame& f) {
  if (f.key) std::fill(canvas.begin(), canvas.end(), 0u);
  if (f.webp.empty()) return;
  int w = 0, h = 0;
  std::uint8_t* rgba = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(f.webp.data()), f.webp.size(), &w, &h);
  ASSERT_NE(rgba, nullptr);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t p;
      std::memcpy(&p, rgba + 4 * (y * w + x), 4);
      if (f.key || (p >> 24) == 255)
        canvas[static_cast<std::size_t>(y + f.y) * W + x + f.x] = p;
      else
        EXPECT_EQ(p >> 24, 0u) << "a patch pixel is either drawn or left";
    }
  }
  WebPFree(rgba);
}

TEST(FrameFilm, RebuildsEveryFrameExactlyFromWholePicturesAndPatches) {
  const fs::path dir = work_dir("film");
  std::vector<fs::path> files;
  std::vector<Pixels> frames;
  Pixels p(W * H, 0xFF203040u);
  for (int i = 0; i < flight::KeyEvery + 12; ++i) {
    if (i % 3) p[(i * 7) % (W * H)] = 0xFF000000u | (0x10101 * i);  // a pixel changes
    if (i == 20) std::fill(p.begin(), p.end(), 0xFF0000FFu);        // the whole panel changes
    Pixels frame = p;
    if (i == 25) frame[5] = 0x80FFFFFFu;  // one see-through pixel: this frame goes whole
    frames.push_back(frame);
    files.push_back(write_png(dir / ("update_" + std::to_string(i) + ".png"), frame));
  }
  const flight::Film film = flight::make_film(files);
  ASSERT_EQ(film.frames.size(), frames.size());
  EXPECT_EQ(film.width, W);
  EXPECT_EQ(film.height, H);
  Pixels canvas(W * H, 0);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const flight::FilmFrame& f = film.frames[i];
    EXPECT_EQ(f.key, i % flight::KeyEvery == 0 || i == 25) << "frame " << i;
    EXPECT_EQ(f.webp.empty(), i % 3 == 0 && i % flight::KeyEvery != 0)
        << "frame " << i << ": nothing changed exactly when no pixel did";
    draw(canvas, f);
    EXPECT_EQ(canvas, frames[i]) << "frame " << i;
  }
  fs::remove_all(dir);
}

TEST(FrameFilm, FramesOfAnotherSizeOrNotPngAreErrorsNamingTheFile) {
  const fs::path dir = work_dir("bad");
  const fs::path a = write_png(dir / "a.png", Pixels(W * H, 0xFF000000u));
  const fs::path small = write_png(dir / "small.png", Pixels(4, 0xFF000000u), 2, 2);
  const fs::path text = dir / "text.png";
  std::ofstream(text) << "not a picture";
  for (const fs::path& bad : {small, text}) {
    try {
      flight::make_film({a, bad});
      ADD_FAILURE() << bad << " taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

TEST(GaugeTexts, CsvCellsKeepQuotedCommasAndQuotes) {
  const struct {
    const char* line;
    std::vector<std::string> cells;
  } cases[] = {
      {"1,nav1,1,text,109.1,109.10", {"1", "nav1", "1", "text", "109.1", "109.10"}},
      {"3,g,2,text,,\"a, b\"", {"3", "g", "2", "text", "", "a, b"}},
      {"3,g,2,text,,\"say \"\"hi\"\"\"", {"3", "g", "2", "text", "", "say \"hi\""}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(flight::csv_cells(c.line), c.cells) << c.line;
}

TEST(GaugeTexts, EachUpdateGetsTheLastTextOfEveryElementByThen) {
  const fs::path dir = work_dir("texts");
  const fs::path trace = dir / "trace.csv";
  std::ofstream(trace) << "update,gauge,element,event,value,detail\n"
                          "1,nav1,2,text,111.7,111.70\n"
                          "1,nav1,1,text,109.1,109.10\n"
                          "1,asi,3,value,250,needle\n"
                          "2,nav1,2,text,110.7,110.70\n"
                          "5,nav1,1,text,0,\"a, b\"\n";
  const std::vector<flight::GaugeTexts> texts = flight::texts_at(trace, {0, 1, 3, 9});
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[0].empty());
  EXPECT_EQ(texts[1].at("nav1"), (std::vector<std::string>{"109.10", "111.70"}));
  EXPECT_EQ(texts[2].at("nav1"), (std::vector<std::string>{"109.10", "110.70"}));
  EXPECT_EQ(texts[3].at("nav1"), (std::vector<std::string>{"a, b", "110.70"}));
  EXPECT_EQ(texts[3].count("asi"), 0u);

  std::ofstream(trace) << "update,gauge,element,event,value,detail\n1,nav1,1,text,1,1\nxx,nav1,1,text,1,1\n";
  try {
    flight::texts_at(trace, {1});
    ADD_FAILURE() << "a broken row was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("trace.csv:3:"), std::string::npos) << e.what();
  }
  fs::remove_all(dir);
}

TEST(FlightMoments, FallWhereTheProfileCrossesThem) {
  const std::vector<flight::Moment> moments = flight::moments(600);
  auto at = [&](const std::string& what) {
    for (const flight::Moment& m : moments) {
      if (m.what == what) return m.time;
    }
    return -1.0;
  };
  const struct {
    const char* what;
    double time;  // to the 0.05 s the crossings are found to
  } cases[] = {
      {"take-off", 78.05},                    // the roll ends at 78 s, the climb begins after it
      {"climbing through 10000 ft", 201.40},  // 9900 ft at 200 s, 11000 ft at 215 s
      {"yaw damper off", 315},
      {"panel lights on", 340},
      {"speed bug back to automatic", 388},
      {"airspeed indicator failure", 420},
      {"outer marker", 545},
      {"inner marker", 592},
  };
  for (const auto& c : cases) EXPECT_NEAR(at(c.what), c.time, 1e-6) << c.what;
  EXPECT_TRUE(std::is_sorted(moments.begin(), moments.end(),
                             [](const flight::Moment& a, const flight::Moment& b) { return a.time < b.time; }));
  EXPECT_EQ(std::count_if(moments.begin(), moments.end(), [](const flight::Moment& m) { return m.kind == "click"; }),
            37);  // every radio click and swap and every turn and push of the bug knob
}

}  // namespace
