// Pictures of the gauge drawn by panelsim, plain and lit, checked by pixel: the airspeed
// pointer lies on the 250 mark, and the windows read the speed and the Mach number.
// The pictures stay in the test's output folder for a person to look at.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

Picture read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error(path + ": not a PNG");
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> data(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) throw std::runtime_error(path + ": bad PNG");
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (size_t i = 0; i + 2 < data.size(); i += 3) p.pixels.push_back({data[i], data[i + 1], data[i + 2]});
  return p;
}

// An 8-bit palette bitmap file, as the generator writes them (bottom-up, 256 colours).
Picture read_bitmap8(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(file), {}};
  auto u32 = [&](size_t at) { return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24; };
  const int width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
  const size_t palette = 14 + u32(14), pixels = u32(10), stride = (width + 3) & ~3;
  Picture p{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t index = b.at(pixels + (height - 1 - y) * stride + x);
      p.pixels[static_cast<size_t>(y) * width + x] = {b.at(palette + 4 * index + 2), b.at(palette + 4 * index + 1),
                                                      b.at(palette + 4 * index)};
    }
  }
  return p;
}

const std::string Pictures = PICTURE_DIR;

Picture render(const std::string& name, const std::vector<std::string>& sets, int updates) {
  std::filesystem::create_directories(Pictures);
  const std::string out = Pictures + "/" + name + ".png";
  std::string command = std::string(PANELSIM) + " render " + ASI_MODULE;
  for (const std::string& s : sets) command += " --set " + s;
  command += " --updates " + std::to_string(updates) + " -o " + out;
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  std::printf("picture: %s\n", out.c_str());
  return read_png(out);
}

// The dial centre is the middle of pixel 137, 134.
constexpr double CentreX = 137.5, CentreY = 134.5;

double direction_of(int x, int y) {
  double d = std::atan2(x - 137.0, 134.0 - y) * 180.0 / std::numbers::pi;
  return d < 0 ? d + 360 : d;
}
const double Mark250 = direction_of(43, 216);  // the scale table's point for 250 knots

Rgb along(const Picture& p, double degrees, double radius) {
  const double r = degrees * std::numbers::pi / 180.0;
  return p.at(static_cast<int>(CentreX + radius * std::sin(r)), static_cast<int>(CentreY - radius * std::cos(r)));
}

// The direction, in steps of a quarter degree within `span` of `around`, where `score` is
// highest along an arc of radii.
template <typename Score>
double brightest_direction(const Picture& p, double around, double span, double r0, double r1, Score score) {
  double best = around, best_score = -1;
  for (double d = around - span; d <= around + span; d += 0.25) {
    double s = 0;
    for (double r = r0; r <= r1; r += 1) s += score(along(p, d, r));
    if (s > best_score) best_score = s, best = d;
  }
  return best;
}

int yellowness(Rgb c) { return std::max(0, std::min(c.r, c.g) - c.b); }
int lightness(Rgb c) { return c.r + c.g + c.b; }

// Which digit a drum window shows: the strip's cell that matches the window best, with the
// strip standing where the host puts digit d (2 rows of margin, 32 rows per digit).
int read_drum(const Picture& p, int wx, int wy, int ww, int wh, const Picture& strip, double brightness) {
  int best = -1;
  double best_error = 1e300;
  for (int d = 0; d < 10; ++d) {
    double error = 0;
    for (int y = 0; y < wh; ++y) {
      for (int x = 0; x < ww; ++x) {
        const Rgb s = strip.at(x, (2 + 32 * d + y) % strip.height), q = p.at(wx + x, wy + y);
        error += std::abs(s.g * brightness - q.g) + std::abs(s.r * brightness - q.r);
      }
    }
    if (error < best_error) best_error = error, best = d;
  }
  return best;
}

std::string read_windows(const Picture& p) {
  const std::string dir = BITMAP_DIR;
  static const Picture knots_step = read_bitmap8(dir + "/knots_tens_strip.bmp");
  static const Picture knots_roll = read_bitmap8(dir + "/knots_units_strip.bmp");
  static const Picture mach_step = read_bitmap8(dir + "/mach_tenths_strip.bmp");
  static const Picture mach_roll = read_bitmap8(dir + "/mach_hundredths_strip.bmp");
  std::string s;
  s += static_cast<char>('0' + read_drum(p, 96, 166, 25, 28, knots_step, 1));
  s += static_cast<char>('0' + read_drum(p, 122, 166, 25, 28, knots_step, 1));
  s += static_cast<char>('0' + read_drum(p, 148, 156, 24, 46, knots_roll, 1));
  s += " .";
  s += static_cast<char>('0' + read_drum(p, 112, 73, 25, 28, mach_step, 1));
  s += static_cast<char>('0' + read_drum(p, 138, 63, 24, 46, mach_roll, 1));
  return s;
}

struct View {
  const char* name;
  const char* light;
};

class Pictured : public ::testing::TestWithParam<View> {};

TEST_P(Pictured, PointerOnTheMarkAndWindowsReadTheValues) {
  const View v = GetParam();
  const Picture p = render(std::string("asi_250kt_m082_") + v.name,
                           {"61=250", "64=16793.6", "63=44800", std::string("Light=") + v.light}, 60);
  ASSERT_EQ(p.width, 272);
  ASSERT_EQ(p.height, 270);
  // The yellow tip of the pointer and the white (or cream) 250 mark beyond it.
  const double tip = brightest_direction(p, Mark250, 12, 88, 104, yellowness);
  const double mark = brightest_direction(p, Mark250, 3, 108, 117, lightness);
  std::printf("%s: pointer tip at %.2f degrees, 250 mark at %.2f, scale point at %.2f\n", v.name, tip, mark, Mark250);
  EXPECT_NEAR(tip, Mark250, 1.0);
  EXPECT_NEAR(mark, Mark250, 1.0);
  EXPECT_GT(yellowness(along(p, tip, 96)), 80) << "the tip is yellow";
  EXPECT_EQ(read_windows(p), "250 .82");
}

TEST_P(Pictured, OtherReadings) {
  const View v = GetParam();
  struct Reading {
    const char* knots;
    const char* mach;
    const char* shows;
  };
  for (const Reading& r : {Reading{"123", "16896", "123 .82"}, Reading{"309", "20480", "309 .90"}}) {
    const Picture p =
        render(std::string("asi_") + r.knots + "kt_" + v.name,
               {std::string("61=") + r.knots, std::string("64=") + r.mach, std::string("Light=") + v.light}, 60);
    EXPECT_EQ(read_windows(p), r.shows);
  }
}

INSTANTIATE_TEST_SUITE_P(Asi, Pictured, ::testing::Values(View{"plain", "0"}, View{"lit", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
