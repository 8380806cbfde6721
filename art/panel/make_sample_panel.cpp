// The background of the sample aircraft panel that panelsim draws the pack on:
//   sample_panel.bmp   600 x 400 panel plate: a glare shield along the top, a painted plate
//                      with screw heads, instrument frames where the pack's gauges sit (the
//                      positions of its panel.cfg lines) and a placard. 8 bits per pixel.
#include <string>

#include "bitmap_file.h"
#include "generator_main.h"
#include "panel_plate.h"

namespace {

constexpr int Width = 600, Height = 400;
constexpr int GlareShield = 14;  // rows of the dark strip along the top

const art::Rgb Plate = art::rgb(92, 102, 108);
const art::Rgb PlateEdge = art::rgb(70, 78, 84);
const art::Rgb Shield = art::rgb(34, 36, 40);
const art::Rgb Frame = art::rgb(52, 58, 62);
const art::Rgb Screw = art::rgb(150, 156, 160);
const art::Rgb Placard = art::rgb(222, 222, 210);

// Where the pack's panel.cfg lines put the gauges on the main panel; the frames go round them.
const art::PanelBox Instruments[] = {{20, 20, 272, 270}, {300, 87, 75, 136}, {390, 20, 149, 163}, {390, 190, 149, 163}};

void sample_panel(const std::string& dir) {
  art::Canvas c = art::panel_plate(Width, Height, GlareShield, GlareShield + 10.0, Instruments,
                                   {Plate, PlateEdge, Shield, Frame, Screw});
  c.fill_rect(20, 352, 180, 30, Placard);
  c.frame_rect(20, 352, 180, 30, 1.5, Frame);
  c.text(art::font_path(art::SansBold), 11, {110, 367}, "SAMPLE AIRLINER PANEL", Shield);
  art::write_bitmap8(dir + "/sample_panel.bmp", c);
}

}  // namespace

int main(int argc, char** argv) { return art::run_generator(argc, argv, "make_sample_panel", sample_panel); }
