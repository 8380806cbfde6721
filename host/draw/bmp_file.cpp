#include "draw/bmp_file.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "core/input_file.h"

namespace panelsim {
namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::int64_t MaxSide = 16384;  // as for resources: far beyond any panel
// Pixels start after the headers and a palette of at most 256 colours; a file that puts them
// further out (a writer's padding is a few bytes) is refused, not read through to them.
constexpr std::uint32_t MaxPixelOffset = 64 * 1024;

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

// The bytes of a file whose headers are `head` that decode_bmp reads: the pixel rows where the
// file header puts them, as many as the size in the info header says. Headers that make no
// sense leave the first MaxPixelOffset bytes, enough for decode_bmp to name the fault.
std::uint64_t claimed_size(std::span<const std::uint8_t> head) {
  if (head.size() < FileHeaderSize + InfoHeaderSize) return head.size();
  const std::uint32_t pixels_at = u32(head, 10);
  const std::int64_t width = static_cast<std::int32_t>(u32(head, FileHeaderSize + 4));
  const std::int64_t signed_height = static_cast<std::int32_t>(u32(head, FileHeaderSize + 8));
  const std::int64_t height = signed_height < 0 ? -signed_height : signed_height;
  const std::uint16_t bits = u16(head, FileHeaderSize + 14);
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || (bits != 8 && bits != 24)) {
    return MaxPixelOffset;
  }
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  return std::uint64_t{pixels_at} + stride * static_cast<std::uint64_t>(height);
}

// Reads on until `bytes` holds `size` bytes or the file ends.
void read_up_to(std::ifstream& in, std::vector<std::uint8_t>& bytes, std::uint64_t size) {
  const std::size_t had = bytes.size();
  if (size <= had) return;
  bytes.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(bytes.size() - had));
  bytes.resize(had + static_cast<std::size_t>(in.gcount()));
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
  std::uintmax_t size = 0;
  try {
    size = regular_file_size(path, "the bitmap");
  } catch (const LimitError& e) {
    throw BitmapError(e.what());
  } catch (const std::runtime_error&) {
    throw BitmapError(path + ": cannot read the bitmap");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BitmapError(path + ": cannot read the bitmap");
  // Only as far as the headers say: a huge or sparse file behind a small picture is not read.
  std::vector<std::uint8_t> bytes;
  read_up_to(in, bytes, std::min<std::uintmax_t>(size, FileHeaderSize + InfoHeaderSize));
  if (bytes.size() == FileHeaderSize + InfoHeaderSize && u32(bytes, 10) > MaxPixelOffset) {
    throw BitmapError(path + ": pixel offset " + std::to_string(u32(bytes, 10)) + " is past the headers and palette");
  }
  read_up_to(in, bytes, std::min<std::uint64_t>(size, claimed_size(bytes)));
  try {
    return decode_bmp(bytes);
  } catch (const BitmapError& e) {
    throw BitmapError(path + ": " + e.what());
  }
}

}  // namespace panelsim
