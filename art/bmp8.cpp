// bmp8: a picture in binary PPM (P6, 8 bits a channel) written as the 8-bit uncompressed bitmap
// a gauge's .rc needs. Pure black stays exact (it is the host's transparent colour); a picture
// of more than 256 colours is reduced to its most common well-spread ones, each pixel to its
// nearest. scripts/bmp8 feeds it any picture through ImageMagick.
//   bmp8 IN.ppm|- OUT.bmp
#include <cstdio>
#include <fstream>
#include <iostream>
#include <istream>
#include <stdexcept>
#include <string>

#include "bitmap_file.h"
#include "canvas.h"

namespace {

// The next number of a PPM header, past white space and # comments.
int header_number(std::istream& in) {
  in >> std::ws;
  while (in.peek() == '#') {
    std::string comment;
    std::getline(in, comment);
    in >> std::ws;
  }
  int n = -1;
  if (!(in >> n) || n < 0) throw std::runtime_error("not a binary PPM picture (a bad header number)");
  return n;
}

art::Canvas read_ppm(std::istream& in) {
  std::string magic(2, '\0');
  if (!in.read(magic.data(), 2) || magic != "P6") throw std::runtime_error("not a binary PPM picture (no P6)");
  const int width = header_number(in), height = header_number(in), maxval = header_number(in);
  if (maxval != 255) throw std::runtime_error("PPM with " + std::to_string(maxval) + " levels; 255 expected");
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    throw std::runtime_error("a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  }
  in.get();  // the one white space character before the pixels
  art::Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char p[3];
      if (!in.read(reinterpret_cast<char*>(p), 3)) throw std::runtime_error("the picture's pixels end early");
      canvas.set(x, y, art::rgb(p[0], p[1], p[2]));
    }
  }
  return canvas;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bmp8 IN.ppm|- OUT.bmp\n");
    return 2;
  }
  const std::string in_path = argv[1], out_path = argv[2];
  try {
    art::Canvas canvas = [&] {
      if (in_path == "-") return read_ppm(std::cin);
      std::ifstream file(in_path, std::ios::binary);
      if (!file) throw std::runtime_error("cannot open it");
      return read_ppm(file);
    }();
    art::write_bitmap8(out_path, canvas);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bmp8: %s: %s\n", in_path == "-" ? "the picture" : in_path.c_str(), e.what());
    return 1;
  }
  return 0;
}
