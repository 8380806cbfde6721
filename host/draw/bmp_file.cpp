#include "draw/bmp_file.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace panelsim {
namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::int64_t MaxSide = 16384;  // as for resources: far beyond any panel

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

RgbaImage from_palette(const PaletteImage& image) {
  RgbaImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) out.at(x, y) = image.colour_at(x, y);
  }
  return out;
}

RgbaImage decode_24(std::span<const std::uint8_t> dib, std::size_t pixels_at) {
  const std::int64_t width = static_cast<std::int32_t>(u32(dib, 4));
  const std::int64_t signed_height = static_cast<std::int32_t>(u32(dib, 8));
  const bool top_down = signed_height < 0;
  const std::int64_t height = top_down ? -signed_height : signed_height;
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
    throw BitmapError("size " + std::to_string(width) + " x " + std::to_string(signed_height) + " out of range");
  }
  if (u16(dib, 12) != 1) throw BitmapError(std::to_string(u16(dib, 12)) + " planes, 1 expected");
  if (u32(dib, 16) != BiRgb)
    throw BitmapError("compression " + std::to_string(u32(dib, 16)) + ", uncompressed expected");
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  const std::size_t need = pixels_at + stride * static_cast<std::size_t>(height);
  if (need > dib.size()) {
    throw BitmapError("truncated pixels: needs " + std::to_string(FileHeaderSize + need) + " bytes, file has " +
                      std::to_string(FileHeaderSize + dib.size()));
  }
  RgbaImage out(static_cast<int>(width), static_cast<int>(height));
  for (int y = 0; y < out.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(top_down ? y : out.height - 1 - y);
    const std::uint8_t* src = dib.data() + pixels_at + stride * row;
    for (int x = 0; x < out.width; ++x, src += 3) out.at(x, y) = rgba(src[2], src[1], src[0]);
  }
  return out;
}

}  // namespace

RgbaImage decode_bmp(std::span<const std::uint8_t> file) {
  if (file.size() < FileHeaderSize + InfoHeaderSize) {
    throw BitmapError("truncated header: " + std::to_string(file.size()) + " bytes");
  }
  if (file[0] != 'B' || file[1] != 'M') throw BitmapError("not a BMP file (no BM signature)");
  const std::span<const std::uint8_t> dib = file.subspan(FileHeaderSize);
  const std::uint32_t header_size = u32(dib, 0);
  if (header_size < InfoHeaderSize || header_size > dib.size()) {
    throw BitmapError("header of " + std::to_string(header_size) + " bytes is not a BITMAPINFOHEADER");
  }
  // The file header says where the pixels start; a DIB resource has them right after its palette.
  const std::uint32_t pixels_at = u32(file, 10);
  if (pixels_at < FileHeaderSize + header_size || pixels_at > file.size()) {
    throw BitmapError("pixel offset " + std::to_string(pixels_at) + " outside the file");
  }
  const std::size_t pixel_offset = pixels_at - FileHeaderSize;
  switch (const std::uint16_t bits = u16(dib, 14)) {
    case 8: {
      const std::uint32_t colours = u32(dib, 32);
      const std::size_t palette_end = header_size + std::size_t{colours == 0 || colours > 256 ? 256 : colours} * 4;
      if (colours > 256 || pixel_offset == palette_end || palette_end > dib.size())
        return from_palette(decode_dib(dib));
      if (pixel_offset < palette_end) throw BitmapError("pixels start inside the palette");
      std::vector<std::uint8_t> packed(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(palette_end));
      packed.insert(packed.end(), dib.begin() + static_cast<std::ptrdiff_t>(pixel_offset), dib.end());
      return from_palette(decode_dib(packed));
    }
    case 24:
      return decode_24(dib, pixel_offset);
    default:
      throw BitmapError(std::to_string(bits) + " bits per pixel, 8 or 24 expected");
  }
}

RgbaImage read_bmp_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BitmapError(path + ": cannot read the bitmap");
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return decode_bmp(bytes);
  } catch (const BitmapError& e) {
    throw BitmapError(path + ": " + e.what());
  }
}

}  // namespace panelsim
