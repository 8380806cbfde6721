// Bitmaps of the marker beacon and yaw damper annunciator, written to the folder given.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "face_art.h"
#include "generator_main.h"
#include "lamp_art.h"
#include "omi_palette.h"

// Draws the annunciator's face, marker images and lit legend and writes each as a bitmap. File
// names in markers must stay in marker_image's index order. The folder must already exist; an
// exception ends the run with status 1, leaving files already written.
int main(int argc, char** argv) {
  return art::run_generator(argc, argv, "make_omi_art", [&](const std::string& folder) {
    using namespace omi_art;
    const std::string dir = folder + "/";
    art::write_bitmap8(dir + "face.bmp", annunciator_face(), {Transparent});
    const char* const markers[] = {"marker_none.bmp", "marker_outer.bmp", "marker_middle.bmp", "marker_inner.bmp"};
    for (int i = 0; i < 4; ++i) {
      art::write_bitmap8(dir + markers[i], marker_image(i), {Transparent, LitBlue, LitAmber, LitWhite});
    }
    art::write_bitmap8(dir + "yd_off.bmp", lit_legend(), {Transparent, LegendGrey, LegendRed});
  });
}
