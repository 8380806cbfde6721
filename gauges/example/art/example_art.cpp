// The gauge's bitmaps, drawn from the geometry its records use:
//   dial.bmp    160 x 160: a black face with a white rim, a mark and a number for each scale
//               point, the words UP and DOWN, and the TEST button in the lower right corner;
//               pure black around the face is the transparent colour
//   needle.bmp  64 x 7: a white bar with a pointed tip on black, pivot at (8, 3)
#include <cmath>
#include <string>

#include "bitmap_file.h"
#include "example_geometry.h"
#include "generator_main.h"

namespace {

namespace g = example_geometry;

const art::Rgb Black = art::rgb(0, 0, 0);
const art::Rgb Face = art::rgb(24, 24, 28);  // not pure black, which would be see-through
const art::Rgb White = art::rgb(240, 240, 240);
const art::Rgb ButtonGrey = art::rgb(90, 90, 100);

// A point `radius` pixels from the centre in the direction of a scale mark.
art::Point along(const g::ScaleMark& mark, double radius) {
  const double dx = mark.x - g::CentreX, dy = mark.y - g::CentreY;
  const double length = std::hypot(dx, dy);
  return {g::CentreX + dx * radius / length, g::CentreY + dy * radius / length};
}

void dial(const std::string& dir) {
  art::Canvas c(g::DialWidth, g::DialHeight, Black);
  const art::Point centre = {g::CentreX, g::CentreY};
  c.fill_circle(centre, 78, White);
  c.fill_circle(centre, 75, Face);
  const std::string font = art::font_path(art::SansBold);
  for (const g::ScaleMark& mark : g::Scale) {
    const bool major = mark.label[0] != '\0';
    c.line(along(mark, major ? 62 : 66), along(mark, 74), major ? 3 : 2, White);
    if (major) c.text(font, 13, along(mark, 52), mark.label, White);
  }
  c.text(font, 9, {56, 62}, "UP", White);
  c.text(font, 9, {56, 98}, "DOWN", White);
  const std::string small = art::font_path(art::Sans);
  c.text(small, 8, {106, 75}, "x1000", White);
  c.text(small, 8, {106, 86}, "FT/MIN", White);
  c.fill_circle({g::CentreX, g::CentreY}, 5, White);
  const double half = g::ButtonSize / 2.0;
  c.fill_circle({g::ButtonX + half, g::ButtonY + half}, half - 1, ButtonGrey);
  c.text(font, 7, {g::ButtonX + half, g::ButtonY + half}, "TEST", White);
  art::write_bitmap8(dir + "/dial.bmp", c);
}

void needle(const std::string& dir) {
  art::Canvas c(g::NeedleWidth, g::NeedleHeight, Black);
  const double row = g::NeedlePivotY + 0.5;
  c.fill_polygon({{0, row - 2},
                  {g::NeedleWidth - 10.0, row - 2},
                  {double(g::NeedleWidth), row},
                  {g::NeedleWidth - 10.0, row + 2},
                  {0, row + 2}},
                 White);
  art::write_bitmap8(dir + "/needle.bmp", c);
}

}  // namespace

int main(int argc, char** argv) {
  return art::run_generator(argc, argv, "example_art", [&](const std::string& dir) {
    dial(dir);
    needle(dir);
  });
}
