// Bitmaps of the test gauges, in plain colours so tests can check them by pixel:
//   background.bmp   120 x 90 plate with a ring and a cross (test_background)
//   instruments_*    the face, needle, drum strip and window, and two lamp images of
//                    test_instruments
#include <cstdio>
#include <exception>
#include <string>

#include "bitmap_file.h"
#include "generator_main.h"

namespace {

void background(const std::string& dir) {
  art::Canvas plate(120, 90, art::rgb(0, 0, 0));
  plate.fill_rect(4, 4, 112, 82, art::rgb(60, 70, 90));
  plate.fill_ring({60, 45}, 30, 36, art::rgb(230, 230, 230));
  plate.fill_rect(58, 15, 4, 60, art::rgb(200, 40, 40));
  plate.fill_rect(30, 43, 60, 4, art::rgb(200, 40, 40));
  plate.fill_rect(10, 10, 20, 20, art::rgb(255, 255, 255));  // the test click area
  art::write_bitmap8(dir + "/background.bmp", plate);
}

// Drum cell colours by digit, all different, none black.
const art::Rgb DigitColours[10] = {art::rgb(250, 250, 250), art::rgb(250, 0, 0),   art::rgb(0, 250, 0),
                                   art::rgb(0, 0, 250),     art::rgb(250, 250, 0), art::rgb(0, 250, 250),
                                   art::rgb(250, 0, 250),   art::rgb(250, 128, 0), art::rgb(128, 0, 250),
                                   art::rgb(128, 128, 128)};

void instruments(const std::string& dir) {
  // 160 x 120 face: a dark plate, a dial ring about 50,60, frames for the drum, lamp and text.
  art::Canvas face(160, 120, art::rgb(40, 44, 52));
  face.fill_ring({50, 60}, 40, 44, art::rgb(200, 200, 200));
  face.frame_rect(108, 18, 16, 16, 2, art::rgb(200, 200, 200));
  face.frame_rect(108, 48, 24, 24, 2, art::rgb(200, 200, 200));
  face.fill_rect(136, 48, 20, 24, art::rgb(90, 90, 110));  // the click-only button
  art::write_bitmap8(dir + "/instruments_face.bmp", face);

  // 41 x 7 needle on black: a white bar along row 3 from the pivot (3, 3) to the tip (40, 3).
  art::Canvas needle(41, 7, art::rgb(0, 0, 0));
  needle.fill_rect(0, 2, 41, 3, art::rgb(255, 255, 255));
  art::write_bitmap8(dir + "/instruments_needle.bmp", needle);

  // 12 x 120 strip: ten 12-pixel cells, digit 0 at the top; the 12 x 12 window shows one cell.
  art::Canvas strip(12, 120, art::rgb(0, 0, 0));
  for (int d = 0; d < 10; ++d) strip.fill_rect(0, 12 * d, 12, 12, DigitColours[d]);
  art::write_bitmap8(dir + "/instruments_strip.bmp", strip);
  art::Canvas window(12, 12, art::rgb(255, 255, 255));
  art::write_bitmap8(dir + "/instruments_window.bmp", window);

  art::Canvas off(20, 20, art::rgb(120, 0, 0));
  art::write_bitmap8(dir + "/instruments_lamp_off.bmp", off);
  art::Canvas on(20, 20, art::rgb(0, 220, 0));
  art::write_bitmap8(dir + "/instruments_lamp_on.bmp", on);
}

}  // namespace

int main(int argc, char** argv) {
  return art::run_generator(argc, argv, "make_test_art", [&](const std::string& dir) {
    background(dir);
    instruments(dir);
  });
}
