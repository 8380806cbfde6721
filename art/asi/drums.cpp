#include "drums.h"

#include <string>

#include "asi_geometry.h"

namespace asi_art {
namespace {

constexpr int StripWidth = 25;
constexpr int Cell = 32;
constexpr int Digits = 10;
constexpr int RollingLead = 9;  // rows of the 9 above the 0 cell in a rolling strip
constexpr double GlyphHeight = 24.0;

art::Rgb ink_colour(DrumInk ink) { return ink == DrumInk::Yellow ? art::rgb(214, 214, 33) : art::rgb(226, 226, 220); }

// The glyph size whose digits stand GlyphHeight rows tall.
double glyph_size() {
  static const double size = [] {
    art::Canvas probe(1, 1);
    const double at40 = probe.text_extent(art::font_path(art::SansCondensedBold), 40.0, "0").y;
    return 40.0 * GlyphHeight / at40;
  }();
  return size;
}

// Digit `digit` centred in the cell whose top row is `top`.
void draw_cell(art::Canvas& c, int top, int digit, DrumInk ink) {
  c.text(art::font_path(art::SansCondensedBold), glyph_size(), {StripWidth / 2.0, top + Cell / 2.0},
         std::to_string(digit), ink_colour(ink));
}

}  // namespace

art::Canvas stepping_strip(DrumInk ink) {
  art::Canvas c(StripWidth, Cell * Digits);
  for (int d = 0; d < Digits; ++d) draw_cell(c, Cell * d, d, ink);
  return c;
}

art::Canvas rolling_strip(DrumInk ink) {
  art::Canvas c(StripWidth, Cell * Digits + 2 * RollingLead);
  draw_cell(c, RollingLead - Cell, 9, ink);  // only its last rows fall on the strip
  for (int d = 0; d < Digits; ++d) draw_cell(c, RollingLead + Cell * d, d, ink);
  draw_cell(c, RollingLead + Cell * Digits, 0, ink);  // only its first rows
  return c;
}

art::Canvas window_mask(int width, int height) { return art::Canvas(width, height, art::rgb(1, 1, 1)); }

// Blanks the Mach window below Mach 0.4: a dark shutter with a grey edge, inside the window's
// frame printed on the face.
art::Canvas mach_cover() {
  const Box& b = MachCoverBox;
  art::Canvas c(b.w, b.h, art::rgb(8, 8, 8));
  c.frame_rect(0, 0, b.w, b.h, 1, art::rgb(90, 90, 99));
  return c;
}

}  // namespace asi_art
