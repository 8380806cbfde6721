// Bitmap 256 of the navigation radio heads, one per receiver: a grey plate with a framed
// black display (active line above, standby below, S B Y beside the standby), the receiver
// label, the transfer button, the tuning knob with legends that say what each quarter of it
// does, and two screws. Geometry comes from the gauge's own layout so texts and mouse areas fit the art.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "bitmap_file.h"
#include "generator_main.h"
#include "radio_layout.h"
#include "radio_variant.h"

namespace {

using art::Canvas;
using art::Point;
using art::rgb;
namespace layout = radio::layout;

constexpr double Pi = 3.14159265358979323846;

const art::Rgb Black = rgb(0, 0, 0);
const art::Rgb Plate = rgb(152, 152, 152);
const art::Rgb PlateLight = rgb(186, 186, 186);
const art::Rgb PlateShadow = rgb(104, 104, 104);
const art::Rgb Glass = rgb(16, 16, 16);
const art::Rgb FrameLight = rgb(214, 214, 214);
const art::Rgb FrameShadow = rgb(70, 70, 70);
const art::Rgb Legend = rgb(245, 245, 245);
const art::Rgb DisplayLegend = rgb(150, 150, 150);
const art::Rgb ButtonWhite = rgb(244, 244, 240);
const art::Rgb KnobDark = rgb(34, 34, 36);
const art::Rgb KnobRidge = rgb(62, 62, 66);
const art::Rgb KnobCap = rgb(48, 48, 52);

// Plate with rounded corners; black outside them.
void draw_plate(Canvas& c) {
  const double r = 7;
  const double w = layout::FaceWidth, h = layout::FaceHeight;
  c.fill_shape(
      [&](double x, double y) {
        const double cx = std::fmin(std::fmax(x, r), w - r), cy = std::fmin(std::fmax(y, r), h - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
      },
      Plate, 0, 0, w, h);
  // A faint bevel: light along the top and left, shadow along the bottom and right.
  c.line({r, 1.5}, {w - r, 1.5}, 1, PlateLight);
  c.line({1.5, r}, {1.5, h - r}, 1, PlateLight);
  c.line({r, h - 1.5}, {w - r, h - 1.5}, 1, PlateShadow);
  c.line({w - 1.5, r}, {w - 1.5, h - r}, 1, PlateShadow);
}

// Three-by-five pixel letters S, B and Y.
constexpr const char* SbyLetters[3][5] = {
    {".##", "#..", ".#.", "..#", "##."},
    {"##.", "#.#", "##.", "#.#", "##."},
    {"#.#", "#.#", ".#.", ".#.", ".#."},
};

void draw_display(Canvas& c) {
  const layout::Box& f = layout::DisplayFrame;
  const layout::Box& g = layout::DisplayGlass;
  c.fill_rect(f.x - 1, f.y - 1, f.width + 2, f.height + 2, FrameShadow);
  c.fill_rect(f.x, f.y, f.width, f.height, FrameLight);
  c.fill_rect(g.x, g.y, g.width, g.height, Glass);
  // S, B and Y (standby) stacked in the strip right of the lower text box. The strip is four
  // pixels wide, so the letters are drawn pixel by pixel, three wide, one column clear of the frame.
  const int left = layout::StandbyTextBox.x + layout::StandbyTextBox.width;
  const int top = layout::StandbyTextBox.y + 3;
  for (int i = 0; i < 3; ++i) {
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (SbyLetters[i][row][col] == '#') c.fill_rect(left + col, top + 8 * i + row, 1, 1, DisplayLegend);
      }
    }
  }
}

void draw_label(Canvas& c, const std::string& label) {
  const layout::Box& f = layout::DisplayFrame;
  c.text(art::font_path(art::SansBold), 11.5, {f.x + f.width / 2.0, 87.5}, label, Legend);
}

void draw_transfer_button(Canvas& c) {
  const double x = 122, y = 60, w = 14, h = 28;
  c.fill_rect(x - 1, y - 1, w + 2, h + 2, PlateShadow);
  c.fill_rect(x, y, w, h, ButtonWhite);
  c.fill_rect(x + w - 1, y, 1, h, rgb(200, 200, 196));
  c.fill_rect(x, y + h - 1, w, 1, rgb(200, 200, 196));
  const double mid = x + w / 2.0;
  c.fill_polygon({{mid, y + 3}, {mid + 5, y + 10}, {mid - 5, y + 10}}, Black);
  c.fill_rect(mid - 1, y + 10, 2, 3, Black);
  c.fill_rect(mid - 1, y + h - 13, 2, 3, Black);
  c.fill_polygon({{mid, y + h - 3}, {mid + 5, y + h - 10}, {mid - 5, y + h - 10}}, Black);
}

// The knob sits on the four mouse areas; its legends stand on the plate to its right.
void draw_knob(Canvas& c) {
  const double left = layout::WholeDownArea.x, right = layout::WholeUpArea.x + layout::WholeUpArea.width;
  const double top = layout::WholeDownArea.y, bottom = layout::FractionDownArea.y + layout::FractionDownArea.height;
  const Point centre{(left + right) / 2.0, (top + bottom) / 2.0};
  const double radius = (bottom - top) / 2.0;
  c.fill_circle({centre.x + 1.5, centre.y + 2}, radius + 1, rgb(80, 80, 80));  // shadow on the plate
  c.fill_circle(centre, radius, KnobDark);
  for (int i = 0; i < 36; ++i) {  // knurled rim
    const double a = 2 * Pi * i / 36;
    c.line({centre.x + (radius - 4) * std::cos(a), centre.y + (radius - 4) * std::sin(a)},
           {centre.x + (radius - 0.8) * std::cos(a), centre.y + (radius - 0.8) * std::sin(a)}, 1.3, KnobRidge);
  }
  c.fill_ring(centre, radius - 6, radius - 5, rgb(20, 20, 22));
  c.fill_circle(centre, radius - 6, KnobCap);
  c.fill_circle({centre.x - 4, centre.y - 5}, radius - 14, rgb(56, 56, 60));  // soft highlight
  c.fill_circle(centre, 7, KnobDark);
  c.fill_ring(centre, 6.5, 7.5, KnobRidge);
  c.line({centre.x, centre.y - radius + 7}, {centre.x, centre.y - 9}, 2, rgb(235, 235, 235));  // index line
}

// What the knob's quarters do: the left half lowers (-) and the right half raises (+) the
// standby; the upper row steps whole megahertz, the lower row the fraction. An engraved line
// between the rows runs out to the legends on either side.
void draw_knob_legends(Canvas& c) {
  const std::string font = art::font_path(art::SansCondensedBold);
  const double knob_left = layout::WholeDownArea.x, knob_right = layout::WholeUpArea.x + layout::WholeUpArea.width;
  const double split = layout::FractionDownArea.y;
  const double rows[] = {layout::WholeDownArea.y + layout::WholeDownArea.height / 2.0,
                         layout::FractionDownArea.y + layout::FractionDownArea.height / 2.0};
  const char* const units[] = {"MHz", "kHz"};
  for (int i = 0; i < 2; ++i) {
    c.text(font, 8, {36, rows[i]}, units[i], Legend);
    c.line({knob_left - 9, rows[i]}, {knob_left - 4, rows[i]}, 1.6, Legend);  // minus
    const Point plus{knob_right + 8.5, rows[i]};
    c.line({plus.x - 3, plus.y}, {plus.x + 3, plus.y}, 1.6, Legend);
    c.line({plus.x, plus.y - 3}, {plus.x, plus.y + 3}, 1.6, Legend);
  }
  c.fill_rect(22, split, knob_left - 24, 1, PlateShadow);
  c.fill_rect(22, split + 1, knob_left - 24, 1, PlateLight);
  c.fill_rect(knob_right + 2, split, layout::FaceWidth - knob_right - 8, 1, PlateShadow);
  c.fill_rect(knob_right + 2, split + 1, layout::FaceWidth - knob_right - 8, 1, PlateLight);
}

void draw_screw(Canvas& c, Point centre, double slot_angle) {
  c.fill_circle({centre.x + 0.8, centre.y + 0.8}, 5, PlateShadow);
  c.fill_circle(centre, 4.6, rgb(196, 196, 196));
  c.fill_ring(centre, 3.9, 4.6, rgb(120, 120, 120));
  const double dx = 3.8 * std::cos(slot_angle), dy = 3.8 * std::sin(slot_angle);
  c.line({centre.x - dx, centre.y - dy}, {centre.x + dx, centre.y + dy}, 1.4, rgb(70, 70, 70));
}

Canvas draw_face(const radio::RadioVariant& variant) {
  Canvas c(layout::FaceWidth, layout::FaceHeight, Black);
  draw_plate(c);
  draw_display(c);
  draw_label(c, variant.label);
  draw_transfer_button(c);
  draw_knob(c);
  draw_knob_legends(c);
  draw_screw(c, {138, 10}, 0.6);
  draw_screw(c, {11, 152}, 2.2);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  return art::run_generator(argc, argv, "make_radio_art", [&](const std::string& dir) {
    // Pure black stays exact for the corners.
    art::write_bitmap8(dir + "/radio_nav1_face.bmp", draw_face(radio::Nav1),
                       {{0, 0, 0}, {16, 16, 16}, {152, 152, 152}});
    art::write_bitmap8(dir + "/radio_nav2_face.bmp", draw_face(radio::Nav2),
                       {{0, 0, 0}, {16, 16, 16}, {152, 152, 152}});
  });
}
