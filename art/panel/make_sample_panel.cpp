// The background of the sample aircraft panel that panelsim draws the pack on:
//   sample_panel.bmp   600 x 400 panel plate: a glare shield along the top, a painted plate
//                      with screw heads, instrument frames where the pack's gauges sit (the
//                      positions of its panel.cfg lines) and a placard. 8 bits per pixel.
#include <string>

#include "bitmap_file.h"
#include "generator_main.h"

namespace {

constexpr int Width = 600, Height = 400;
constexpr int GlareShield = 14;  // rows of the dark strip along the top

const art::Rgb Plate = art::rgb(92, 102, 108);
const art::Rgb PlateEdge = art::rgb(70, 78, 84);
const art::Rgb Shield = art::rgb(34, 36, 40);
const art::Rgb Frame = art::rgb(52, 58, 62);
const art::Rgb Screw = art::rgb(150, 156, 160);
const art::Rgb Placard = art::rgb(222, 222, 210);

struct Box {
  int x, y, w, h;
};
// Where the pack's panel.cfg lines put the gauges on the main panel; the frames go round them.
const Box Instruments[] = {{20, 20, 272, 270}, {300, 87, 75, 136}, {390, 20, 149, 163}, {390, 190, 149, 163}};
constexpr int FrameMargin = 4;

void screw(art::Canvas& c, double x, double y) {
  c.fill_circle({x, y}, 5, Screw);
  c.line({x - 3.5, y + 3.5}, {x + 3.5, y - 3.5}, 1.2, PlateEdge);
}

void sample_panel(const std::string& dir) {
  art::Canvas c(Width, Height, Plate);
  c.frame_rect(0, 0, Width, Height, 3, PlateEdge);
  c.fill_rect(0, 0, Width, GlareShield, Shield);
  for (const Box& b : Instruments) {
    c.frame_rect(b.x - FrameMargin, b.y - FrameMargin, b.w + 2 * FrameMargin, b.h + 2 * FrameMargin, 3, Frame);
  }
  for (double x : {12.0, Width - 12.0}) {
    for (double y : {GlareShield + 10.0, Height - 12.0}) screw(c, x, y);
  }
  c.fill_rect(20, 352, 180, 30, Placard);
  c.frame_rect(20, 352, 180, 30, 1.5, Frame);
  c.text(art::font_path(art::SansBold), 11, {110, 367}, "SAMPLE AIRLINER PANEL", Shield);
  art::write_bitmap8(dir + "/sample_panel.bmp", c);
}

}  // namespace

int main(int argc, char** argv) { return art::run_generator(argc, argv, "make_sample_panel", sample_panel); }
