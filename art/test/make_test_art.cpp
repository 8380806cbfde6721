// Bitmaps of the test gauges: a 120 x 90 plate with a ring and a cross, easy to check by pixel.
#include <cstdio>
#include <exception>
#include <string>

#include "bitmap_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    const std::string dir = argv[1];
    art::Canvas plate(120, 90, art::rgb(0, 0, 0));
    plate.fill_rect(4, 4, 112, 82, art::rgb(60, 70, 90));
    plate.fill_ring({60, 45}, 30, 36, art::rgb(230, 230, 230));
    plate.fill_rect(58, 15, 4, 60, art::rgb(200, 40, 40));
    plate.fill_rect(30, 43, 60, 4, art::rgb(200, 40, 40));
    plate.fill_rect(10, 10, 20, 20, art::rgb(255, 255, 255));  // the test click area
    art::write_bitmap8(dir + "/background.bmp", plate);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_test_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
