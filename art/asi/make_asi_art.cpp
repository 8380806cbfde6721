// Writes the bitmaps of the airspeed indicator (gauges/asi/bitmaps) into the folder given.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include "bitmap_file.h"
#include "dials.h"
#include "drums.h"
#include "generator_main.h"
#include "pointers.h"

namespace {

// One bitmap to write: its file name, the call that draws it, and the colours that reducing it to
// a palette must not alter.
struct Output {
  const char* file;
  // Run only when the file's turn comes, so one canvas exists at a time in the loop.
  std::function<art::Canvas()> make;
  std::vector<art::Rgb8> reserved;  // colours kept exactly
};

const art::Rgb8 Black = {0, 0, 0};  // transparent
// One step from Black, yet it must stay a separate palette entry; the masks therefore reserve both
// colours.
const art::Rgb8 MaskColour = {1, 1, 1};

}  // namespace

int main(int argc, char** argv) {
  using namespace asi_art;
  // Functions without arguments stand here directly; the others are wrapped to fix ink or size.
  // The mask sizes repeat the window boxes in asi_geometry.h, 24 x 46 for a rolling drum and 25 x
  // 28 for a stepping one, so change both together.
  const Output outputs[] = {
      {"day_dial.bmp", day_dial, {Black}},
      {"lit_face.bmp", lit_face, {Black}},
      {"mach_hundredths_strip.bmp", [] { return rolling_strip(DrumInk::WhiteGrey); }, {Black}},
      {"mach_hundredths_mask.bmp", [] { return window_mask(24, 46); }, {Black, MaskColour}},
      {"mach_tenths_strip.bmp", [] { return stepping_strip(DrumInk::WhiteGrey); }, {Black}},
      {"mach_tenths_mask.bmp", [] { return window_mask(25, 28); }, {Black, MaskColour}},
      {"airspeed_pointer.bmp", airspeed_pointer, {Black}},
      {"speed_bug.bmp", speed_bug, {Black}},
      {"max_speed_pointer.bmp", max_speed_pointer, {Black}},
      {"knots_units_strip.bmp", [] { return rolling_strip(DrumInk::Yellow); }, {Black}},
      {"knots_units_mask.bmp", [] { return window_mask(24, 46); }, {Black, MaskColour}},
      {"knots_tens_strip.bmp", [] { return stepping_strip(DrumInk::Yellow); }, {Black}},
      {"knots_tens_mask.bmp", [] { return window_mask(25, 28); }, {Black, MaskColour}},
      {"knots_hundreds_strip.bmp", [] { return stepping_strip(DrumInk::Yellow); }, {Black}},
      {"knots_hundreds_mask.bmp", [] { return window_mask(25, 28); }, {Black, MaskColour}},
      {"mach_cover.bmp", mach_cover, {Black}},
      {"manual_flag.bmp", manual_flag, {Black}},
  };
  return art::run_generator(argc, argv, "make_asi_art", [&](const std::string& dir) {
    // The day dial is first and its face checks the number layout, so a layout that throws ends
    // the loop before a file is written.
    for (const Output& o : outputs) art::write_bitmap8(dir + "/" + o.file, o.make(), o.reserved);
  });
}
