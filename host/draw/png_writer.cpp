#include "png_writer.h"

#include <png.h>

#include <cstring>

namespace panelsim {

void write_png(const std::string& path, const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) throw PngError(path + ": empty image");
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;  // bytes R, G, B, A: the image's own order
  const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(),
                                          static_cast<png_int_32>(image.width * sizeof(Rgba)), nullptr);
  const std::string message = png.message;
  png_image_free(&png);
  if (!ok) throw PngError(path + ": " + message);
}

}  // namespace panelsim
