/*
 * Turns a canvas into the bytes of a bitmap with a 256-entry colour table and can save them to
 * disk. Pixels are first rounded to 8-bit colours; a palette is then chosen from the reserved
 * colours and the canvas's own, and each pixel becomes the index of its nearest entry. Headers,
 * palette and rows go into one buffer in file order, so the order of the put calls is the format
 * itself.
 */
#include "bitmap_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

#include "little_endian.h"

namespace art {
namespace {

// Out-of-range channels are clamped, not wrapped; 0.5 becomes 127.5 and rounds to 128.
Rgb8 to8(Rgb c) {
  auto q = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
  return {q(c.r), q(c.g), q(c.b)};
}

int distance2(Rgb8 a, Rgb8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Colours by frequency, most common first; ties broken by colour value so the order is stable.
std::vector<Rgb8> by_popularity(const std::vector<Rgb8>& pixels) {
  std::map<std::uint32_t, int> counts;
  for (Rgb8 p : pixels) ++counts[(p.r << 16) | (p.g << 8) | p.b];
  std::vector<std::pair<int, std::uint32_t>> order;
  // The count is negated so that a plain ascending sort puts the commonest colour first.
  for (auto [key, n] : counts) order.emplace_back(-n, key);
  std::sort(order.begin(), order.end());
  std::vector<Rgb8> out;
  for (auto [n, key] : order) {
    out.push_back(
        {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)});
  }
  return out;
}

std::vector<Rgb8> choose_palette(const std::vector<Rgb8>& pixels, const std::vector<Rgb8>& reserved) {
  std::vector<Rgb8> palette = reserved;
  const std::vector<Rgb8> candidates = by_popularity(pixels);
  // First every exact colour while there is room, then fill the rest by spreading: a candidate
  // joins only if no entry is already close to it.
  if (candidates.size() + palette.size() <= 256) {
    for (Rgb8 c : candidates) {
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
  } else {
    // Each pass relaxes the squared distance a newcomer must exceed. At 64, a colour 8 steps away
    // in one channel is refused and one 9 steps away (81) joins; at 0 only exact duplicates are
    // refused.
    for (int threshold : {64, 24, 8, 0}) {
      for (Rgb8 c : candidates) {
        if (palette.size() >= 256) break;
        bool near = false;
        for (Rgb8 p : palette) near = near || distance2(p, c) <= threshold;
        if (!near) palette.push_back(c);
      }
    }
  }
  // The colour table has a fixed 256 entries, so unused ones are padded with black.
  palette.resize(256, Rgb8{0, 0, 0});
  return palette;
}

}  // namespace

std::vector<std::uint8_t> encode_bitmap8(const Canvas& canvas, const std::vector<Rgb8>& reserved) {
  const int w = canvas.width(), h = canvas.height();
  std::vector<Rgb8> pixels;
  pixels.reserve(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(to8(canvas.at(x, y)));
  }
  const std::vector<Rgb8> palette = choose_palette(pixels, reserved);
  const int used = static_cast<int>(std::min<size_t>(256, reserved.size() + by_popularity(pixels).size()));

  std::map<std::uint32_t, std::uint8_t> index_of;
  // Caches by packed colour, so the palette is searched once per distinct colour. The strict
  // comparison keeps the lowest index on a tie, which favours reserved colours.
  auto nearest = [&](Rgb8 c) {
    const std::uint32_t key = (c.r << 16) | (c.g << 8) | c.b;
    auto it = index_of.find(key);
    if (it != index_of.end()) return it->second;
    int best = 0;
    for (int i = 1; i < used; ++i) {
      if (distance2(palette[i], c) < distance2(palette[best], c)) best = i;
    }
    index_of[key] = static_cast<std::uint8_t>(best);
    return static_cast<std::uint8_t>(best);
  };

  // Rows are padded to a multiple of 4 bytes: a width of 75 gives a stride of 76.
  const int stride = (w + 3) & ~3;
  const std::uint32_t data_size = static_cast<std::uint32_t>(stride) * h;
  // File header, info header and four bytes per palette entry: pixel data starts at byte 1078.
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  std::vector<std::uint8_t> out;
  out.reserve(offset + data_size);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + data_size);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);  // BITMAPINFOHEADER
  put32(out, static_cast<std::uint32_t>(w));
  put32(out, static_cast<std::uint32_t>(h));  // bottom-up
  put16(out, 1);
  put16(out, 8);
  put32(out, 0);  // BI_RGB, uncompressed
  put32(out, data_size);
  put32(out, 3780);  // 96 dots per inch
  put32(out, 3780);
  put32(out, 256);
  put32(out, 0);
  for (Rgb8 c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  // A positive height means the bottom row is stored first.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) out.push_back(nearest(pixels[static_cast<size_t>(y) * w + x]));
    for (int x = w; x < stride; ++x) out.push_back(0);
  }
  return out;
}

void write_bitmap8(const std::string& path, const Canvas& canvas, const std::vector<Rgb8>& reserved) {
  const std::vector<std::uint8_t> bytes = encode_bitmap8(canvas, reserved);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so it is reported here too.
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace art
