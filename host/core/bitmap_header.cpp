/*
 * Turns the leading fields of a bitmap resource into the offsets and sizes needed to index its
 * palette and pixels. Every read goes through a bounds check, and each place is derived from the
 * one before it: header size, then palette, then pixels. The first failed check throws
 * BitmapError, so a returned layout lies wholly within the resource. No pixel or palette bytes are
 * copied.
 */
#include "core/bitmap_header.h"

#include <string>

namespace panelsim {
namespace {

constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;

// Little-endian reads that refuse to run past the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The top byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as an int
  // would reach the sign bit.
  std::uint32_t u32(std::size_t at, const char* what) const {
    need(at, 4, what);
    return bytes_[at] | (bytes_[at + 1] << 8) | (bytes_[at + 2] << 16) | (std::uint32_t{bytes_[at + 3]} << 24);
  }
  std::uint16_t u16(std::size_t at, const char* what) const {
    need(at, 2, what);
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::int32_t i32(std::size_t at, const char* what) const { return static_cast<std::int32_t>(u32(at, what)); }
  void need(std::size_t at, std::size_t count, const char* what) const {
    // Testing `at` first keeps the subtraction from wrapping. With 100 bytes, a read of 4 at 98
    // fails because 4 > 2, and the message says 102 are needed.
    if (at > bytes_.size() || count > bytes_.size() - at) {
      throw BitmapError(std::string("truncated ") + what + ": needs " + std::to_string(at + count) +
                        " bytes, resource has " + std::to_string(bytes_.size()));
    }
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

BitmapLayout read_bitmap_layout(std::span<const std::uint8_t> resource) {
  const Reader in(resource);
  const std::uint32_t header_size = in.u32(0, "header");
  if (header_size < InfoHeaderSize) {
    throw BitmapError("header of " + std::to_string(header_size) + " bytes is not a BITMAPINFOHEADER");
  }
  // Longer headers are accepted, but must be present in full because the palette starts after
  // them.
  in.need(0, header_size, "header");
  const std::int64_t width = in.i32(4, "header");
  const std::int64_t signed_height = in.i32(8, "header");
  const std::uint16_t planes = in.u16(12, "header");
  const std::uint16_t bits = in.u16(14, "header");
  const std::uint32_t compression = in.u32(16, "header");
  const std::uint32_t colours_used = in.u32(32, "header");

  // 64-bit arithmetic: negating the lowest 32-bit height is defined here.
  const bool top_down = signed_height < 0;
  const std::int64_t height = top_down ? -signed_height : signed_height;
  if (width <= 0 || height <= 0 || width > MaxBitmapSide || height > MaxBitmapSide) {
    throw BitmapError("size " + std::to_string(width) + " x " + std::to_string(signed_height) + " out of range");
  }
  if (planes != 1) throw BitmapError(std::to_string(planes) + " planes, 1 expected");
  if (bits != 8) throw BitmapError(std::to_string(bits) + " bits per pixel, 8 expected");
  if (compression != BiRgb) throw BitmapError("compression " + std::to_string(compression) + ", uncompressed expected");
  if (colours_used > 256) throw BitmapError("palette of " + std::to_string(colours_used) + " colours, at most 256");

  BitmapLayout layout;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.top_down = top_down;
  // A count of zero means the full 256 entries of an 8-bit bitmap.
  layout.palette_count = colours_used == 0 ? 256 : colours_used;
  layout.palette_at = header_size;
  in.need(layout.palette_at, layout.palette_count * 4, "palette");
  // Rows are padded to a multiple of four bytes: width 5 gives 8, width 8 stays 8.
  layout.stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  layout.pixels_at = layout.palette_at + layout.palette_count * 4;
  // With a 40-byte header and 256 colours, pixels start at 40 + 1024 = 1064; a 5 x 3 bitmap then
  // needs 1064 + 24 = 1088 bytes. Extra bytes after that are accepted.
  in.need(layout.pixels_at, layout.stride * static_cast<std::size_t>(height), "pixels");
  return layout;
}

}  // namespace panelsim
