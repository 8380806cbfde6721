// Reading the airspeed indicator's pictures: PNG and bitmap files, the pointer's direction,
// and the digits the drum windows show. Shared by the picture tests and the flight's frames.
#pragma once

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace asi_picture {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

inline Picture read_png(const std::string& path) {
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
inline Picture read_bitmap8(const std::string& path) {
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

// The dial centre is the middle of pixel 137, 134.
constexpr double CentreX = 137.5, CentreY = 134.5;

inline double direction_of(int x, int y) {
  double d = std::atan2(x - 137.0, 134.0 - y) * 180.0 / std::numbers::pi;
  return d < 0 ? d + 360 : d;
}

inline Rgb along(const Picture& p, double degrees, double radius) {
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

inline int yellowness(Rgb c) { return std::max(0, std::min(c.r, c.g) - c.b); }
inline int lightness(Rgb c) { return c.r + c.g + c.b; }

// Which digit a drum window shows: the strip's cell that matches the window best, with the
// strip standing where the host puts digit d (2 rows of margin, 32 rows per digit).
inline int read_drum(const Picture& p, int wx, int wy, int ww, int wh, const Picture& strip, double brightness) {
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

inline std::string read_windows(const Picture& p) {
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

}  // namespace asi_picture
