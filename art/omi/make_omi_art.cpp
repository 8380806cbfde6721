// Bitmaps of the marker beacon and yaw damper annunciator, written to the folder given.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "face_art.h"
#include "lamp_art.h"
#include "omi_palette.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    using namespace omi_art;
    const std::string dir = std::string(argv[1]) + "/";
    art::write_bitmap8(dir + "face.bmp", annunciator_face(), {Transparent});
    const char* const markers[] = {"marker_none.bmp", "marker_outer.bmp", "marker_middle.bmp", "marker_inner.bmp"};
    for (int i = 0; i < 4; ++i) {
      art::write_bitmap8(dir + markers[i], marker_image(i), {Transparent, LitBlue, LitAmber, LitWhite});
    }
    art::write_bitmap8(dir + "yd_off.bmp", lit_legend(), {Transparent, LegendGrey, LegendRed});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_omi_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
