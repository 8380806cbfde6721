/*
 * Decodes a PNG with libpng's simplified API in two steps: the header gives the size to allocate,
 * then the pixels arrive converted to 8-bit RGBA.
 */
#include "draw/png_reader.h"

#include <png.h>

#include <cstring>

namespace panelsim {

RgbaImage read_png(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) throw PngError(path + ": " + png.message);
  png.format = PNG_FORMAT_RGBA;
  RgbaImage image(static_cast<int>(png.width), static_cast<int>(png.height));
  // Stride 0 means tightly packed rows, so pixels must hold width x height x 4 bytes.
  const bool ok = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr);
  const std::string message = png.message;
  png_image_free(&png);
  if (!ok) throw PngError(path + ": " + message);
  return image;
}

}  // namespace panelsim
