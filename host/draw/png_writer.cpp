#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace panelsim {
namespace {

int zlib_level(PngCompression compression) { return compression == PngCompression::Fast ? 1 : 3; }

bool opaque(const RgbaImage& image) {
  return std::all_of(image.pixels.begin(), image.pixels.end(), [](Rgba p) { return alpha_of(p) == 255; });
}

struct WriteState {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

void on_error(png_structp png, png_const_charp message) {
  static_cast<WriteState*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}
void on_write(png_structp png, png_bytep data, png_size_t size) {
  auto& bytes = static_cast<WriteState*>(png_get_io_ptr(png))->bytes;
  bytes.insert(bytes.end(), data, data + size);
}
void on_flush(png_structp) {}

// Kept apart from encode_png so that no object with a destructor lives across setjmp.
bool encode_rows(png_structp png, png_infop info, const RgbaImage& image, PngCompression compression) {
  if (setjmp(png_jmpbuf(png))) return false;
  const bool rgb = opaque(image);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, zlib_level(compression));
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_write_info(png, info);
  if (rgb) png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows are read as RGBA, the A dropped
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(image.row(y)));
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const RgbaImage& image, PngCompression compression) {
  if (image.width <= 0 || image.height <= 0) throw PngError("empty image");
  WriteState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw PngError("out of memory");
  }
  png_set_write_fn(png, &state, on_write, on_flush);
  const bool ok = encode_rows(png, info, image, compression);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw PngError(state.error);
  return std::move(state.bytes);
}

void write_png(const std::string& path, const RgbaImage& image, PngCompression compression) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(image, compression);
  } catch (const PngError& e) {
    throw PngError(path + ": " + e.what());
  }
  // The system's reason, as a person can act on it ("No such file or directory").
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw PngError(path + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_error = written ? 0 : errno;
  if (std::fclose(file) != 0 || !written)
    throw PngError(path + ": " + std::strerror(write_error ? write_error : errno));
}

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

}  // namespace

std::vector<unsigned char> encode_png_fast(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) throw PngError("encode: empty image");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw PngError("encode: out of memory");
  }
  std::vector<unsigned char> out;
  out.reserve(static_cast<std::size_t>(image.width) * image.height);
  std::vector<png_const_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_const_bytep>(image.row(y));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw PngError("encode: libpng failed");
  }
  png_set_write_fn(png, &out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(image.height));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace panelsim
