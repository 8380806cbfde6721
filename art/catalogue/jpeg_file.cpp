/*
 * Encodes a canvas through libjpeg row by row, turning its floating-point colours into 8-bit
 * samples in a buffer one row long. Fatal library errors become exceptions, and the two owning
 * pointers then release the compressor and the file.
 */
#include "jpeg_file.h"

#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace catalogue_art {
namespace {

// libjpeg requires that error_exit does not return; throwing meets that and lets the owners in
// write_jpeg clean up.
[[noreturn]] void throw_error(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  throw std::runtime_error(std::string("libjpeg: ") + message);
}

// Rounds, then clamps: 0.5 gives 127.5 and so 128, while 1.2 is held at 255.
unsigned char channel(double v) { return static_cast<unsigned char>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

}  // namespace

void write_jpeg(const std::string& path, const art::Canvas& canvas, int quality) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = throw_error;
  jpeg_create_compress(&info);
  // Declared after file, so it is destroyed first, before the stream the compressor writes to is
  // closed.
  std::unique_ptr<jpeg_compress_struct, void (*)(jpeg_compress_struct*)> guard(&info, jpeg_destroy_compress);
  jpeg_stdio_dest(&info, file.get());
  info.image_width = static_cast<JDIMENSION>(canvas.width());
  info.image_height = static_cast<JDIMENSION>(canvas.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space already set, and resets other parameters, so the settings below must
  // follow it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.optimize_coding = TRUE;  // still a baseline frame, with tables fitted to the picture
  info.write_JFIF_header = TRUE;
  info.JFIF_major_version = 1;
  info.JFIF_minor_version = 1;
  info.density_unit = 1;  // dots per inch
  info.X_density = 96;
  info.Y_density = 96;
  jpeg_start_compress(&info, TRUE);

  std::vector<unsigned char> row(static_cast<size_t>(canvas.width()) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < canvas.width(); ++x) {
      const art::Rgb c = canvas.at(x, y);
      row[3 * x] = channel(c.r);
      row[3 * x + 1] = channel(c.g);
      row[3 * x + 2] = channel(c.b);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
}

}  // namespace catalogue_art
