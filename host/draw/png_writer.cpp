#include "draw/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/output_file.h"

namespace panelsim {
namespace {

// Panel pictures are anti-aliased drawings whose rows filter badly: rows go unfiltered, and a
// light deflate level is both fast and smaller than libpng's defaults.
int deflate_level(PngCompression compression) { return compression == PngCompression::Fast ? 1 : 3; }

constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t ColourRgb = 2, ColourRgba = 6;
constexpr std::uint8_t FilterNone = 0;

bool opaque(const RgbaImage& image) {
  return std::all_of(image.pixels.begin(), image.pixels.end(), [](Rgba p) { return alpha_of(p) == 255; });
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Ends the chunk whose type stands at out[type_at], its data after it: fills in its length and
// appends its CRC.
void close_chunk(std::vector<std::uint8_t>& out, std::size_t type_at) {
  const std::size_t length = out.size() - type_at - 4;
  for (int i = 0; i < 4; ++i) out[type_at - 4 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  put_u32(out, libdeflate_crc32(0, out.data() + type_at, out.size() - type_at));
}

std::size_t open_chunk(std::vector<std::uint8_t>& out, const char type[5]) {
  put_u32(out, 0);  // the length, filled in by close_chunk
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  return type_at;
}

// The scanlines as PNG stores them: a filter byte, then each pixel's R, G, B (and A).
std::vector<std::uint8_t> scanlines(const RgbaImage& image, bool rgb) {
  const std::size_t channels = rgb ? 3 : 4;
  const std::size_t stride = 1 + channels * static_cast<std::size_t>(image.width);
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* line = rows.data() + stride * static_cast<std::size_t>(y);
    *line++ = FilterNone;
    const Rgba* pixel = image.row(y);
    if (!rgb) {
      std::memcpy(line, pixel, 4 * static_cast<std::size_t>(image.width));  // already R, G, B, A in memory
      continue;
    }
    for (int x = 0; x < image.width; ++x, line += 3) {
      line[0] = static_cast<std::uint8_t>(red_of(pixel[x]));
      line[1] = static_cast<std::uint8_t>(green_of(pixel[x]));
      line[2] = static_cast<std::uint8_t>(blue_of(pixel[x]));
    }
  }
  return rows;
}

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per level and thread, made once: making one costs more than a small picture.
libdeflate_compressor* compressor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> made[2];
  auto& slot = made[level == 1 ? 0 : 1];
  if (!slot) slot.reset(libdeflate_alloc_compressor(level));
  if (!slot) throw PngError("out of memory");
  return slot.get();
}

}  // namespace

std::vector<std::uint8_t> encode_png(const RgbaImage& image, PngCompression compression) {
  if (image.width <= 0 || image.height <= 0) throw PngError("empty image");
  const bool rgb = opaque(image);
  const std::vector<std::uint8_t> rows = scanlines(image, rgb);
  libdeflate_compressor* deflate = compressor(deflate_level(compression));
  const std::size_t bound = libdeflate_zlib_compress_bound(deflate, rows.size());

  std::vector<std::uint8_t> out(Signature.begin(), Signature.end());
  out.reserve(out.size() + 25 + 12 + bound + 12);
  std::size_t chunk = open_chunk(out, "IHDR");
  put_u32(out, static_cast<std::uint32_t>(image.width));
  put_u32(out, static_cast<std::uint32_t>(image.height));
  out.insert(out.end(), {8, rgb ? ColourRgb : ColourRgba, 0, 0, 0});  // 8 bits, deflate, no filter method, no interlace
  close_chunk(out, chunk);

  chunk = open_chunk(out, "IDAT");
  const std::size_t data_at = out.size();
  out.resize(data_at + bound);
  const std::size_t packed = libdeflate_zlib_compress(deflate, rows.data(), rows.size(), out.data() + data_at, bound);
  if (packed == 0) throw PngError("the picture did not compress");  // cannot happen within the bound
  out.resize(data_at + packed);
  close_chunk(out, chunk);

  close_chunk(out, open_chunk(out, "IEND"));
  return out;
}

void write_png(const std::string& path, const RgbaImage& image, PngCompression compression) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(image, compression);
  } catch (const PngError& e) {
    throw PngError(path + ": " + e.what());
  }
  // Whole or not at all; the system's reason, as a person can act on it ("No such file or directory").
  try {
    write_whole_file(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  } catch (const std::runtime_error& e) {
    throw PngError(e.what());
  }
}

}  // namespace panelsim
