#include "dib.h"

#include <string>

namespace panelsim {
namespace {

constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
// Far beyond any gauge bitmap, small enough that sizes cannot overflow.
constexpr std::int64_t MaxSide = 16384;

// Little-endian reads that refuse to run past the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t u32(size_t at, const char* what) const {
    need(at, 4, what);
    return bytes_[at] | (bytes_[at + 1] << 8) | (bytes_[at + 2] << 16) | (std::uint32_t{bytes_[at + 3]} << 24);
  }
  std::uint16_t u16(size_t at, const char* what) const {
    need(at, 2, what);
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::int32_t i32(size_t at, const char* what) const { return static_cast<std::int32_t>(u32(at, what)); }
  void need(size_t at, size_t count, const char* what) const {
    if (at > bytes_.size() || count > bytes_.size() - at) {
      throw BitmapError(std::string("truncated ") + what + ": needs " + std::to_string(at + count) +
                        " bytes, resource has " + std::to_string(bytes_.size()));
    }
  }
  const std::uint8_t* at(size_t offset) const { return bytes_.data() + offset; }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

PaletteImage decode_dib(std::span<const std::uint8_t> resource) {
  const Reader in(resource);
  const std::uint32_t header_size = in.u32(0, "header");
  if (header_size < InfoHeaderSize) {
    throw BitmapError("header of " + std::to_string(header_size) + " bytes is not a BITMAPINFOHEADER");
  }
  in.need(0, InfoHeaderSize, "header");
  const std::int64_t width = in.i32(4, "header");
  const std::int64_t signed_height = in.i32(8, "header");
  const std::uint16_t planes = in.u16(12, "header");
  const std::uint16_t bits = in.u16(14, "header");
  const std::uint32_t compression = in.u32(16, "header");
  const std::uint32_t colours_used = in.u32(32, "header");

  const bool top_down = signed_height < 0;
  const std::int64_t height = top_down ? -signed_height : signed_height;
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
    throw BitmapError("size " + std::to_string(width) + " x " + std::to_string(signed_height) + " out of range");
  }
  if (planes != 1) throw BitmapError(std::to_string(planes) + " planes, 1 expected");
  if (bits != 8) throw BitmapError(std::to_string(bits) + " bits per pixel, 8 expected");
  if (compression != BiRgb) throw BitmapError("compression " + std::to_string(compression) + ", uncompressed expected");
  if (colours_used > 256) throw BitmapError("palette of " + std::to_string(colours_used) + " colours, at most 256");

  const size_t palette_count = colours_used == 0 ? 256 : colours_used;
  const size_t palette_at = header_size;
  in.need(palette_at, palette_count * 4, "palette");

  PaletteImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.palette.fill(rgba(0, 0, 0));
  for (size_t i = 0; i < palette_count; ++i) {
    const std::uint8_t* quad = in.at(palette_at + i * 4);  // blue, green, red, reserved
    image.palette[i] = rgba(quad[2], quad[1], quad[0]);
  }

  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  const size_t pixels_at = palette_at + palette_count * 4;
  in.need(pixels_at, stride * static_cast<size_t>(height), "pixels");
  image.indices.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < image.height; ++y) {
    const int stored_row = top_down ? y : image.height - 1 - y;
    const std::uint8_t* src = in.at(pixels_at + stride * static_cast<size_t>(stored_row));
    std::copy(src, src + width, image.indices.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  return image;
}

}  // namespace panelsim
