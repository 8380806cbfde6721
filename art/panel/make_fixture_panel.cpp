// The main panel bitmap of the test aircraft that panelsim's panel.cfg tests fly:
//   vq727_main.bmp   1024 x 576 airliner main panel: glare shield, a painted plate, an
//                    instrument frame round every gauge box of its panel.cfg's [Window00] and a
//                    placard. 8 bits per pixel.
#include <string>

#include "bitmap_file.h"
#include "generator_main.h"
#include "panel_plate.h"

namespace {

constexpr int Width = 1024, Height = 576;
constexpr int GlareShield = 24;

const art::Rgb Plate = art::rgb(78, 88, 96);
const art::Rgb PlateEdge = art::rgb(58, 66, 72);
const art::Rgb Shield = art::rgb(28, 30, 34);
const art::Rgb Frame = art::rgb(44, 50, 54);
const art::Rgb Screw = art::rgb(146, 152, 158);
const art::Rgb Placard = art::rgb(222, 222, 210);

// The gauge boxes of the panel.cfg's main window (the 1 x 1 sound gauge has none).
const art::PanelBox Instruments[] = {
    {24, 40, 170, 169},   {210, 40, 170, 170},  {396, 40, 170, 170},  {740, 40, 120, 120}, {582, 40, 50, 91},
    {24, 226, 170, 170},  {210, 226, 170, 170}, {396, 226, 170, 170}, {582, 226, 50, 91},  {880, 40, 110, 110},
    {650, 180, 72, 72},   {736, 180, 72, 72},   {822, 180, 72, 72},   {650, 266, 72, 72},  {736, 266, 72, 72},
    {822, 266, 72, 72},   {650, 352, 72, 72},   {736, 352, 72, 72},   {822, 352, 72, 72},  {24, 412, 136, 149},
    {176, 412, 136, 149}, {330, 420, 100, 100}, {420, 412, 60, 140},  {500, 412, 60, 140}, {650, 440, 244, 40},
};

void fixture_panel(const std::string& dir) {
  art::Canvas c = art::panel_plate(Width, Height, GlareShield, GlareShield + 12.0, Instruments,
                                   {Plate, PlateEdge, Shield, Frame, Screw});
  c.fill_rect(910, 500, 96, 56, Placard);
  c.frame_rect(910, 500, 96, 56, 1.5, Frame);
  c.text(art::font_path(art::SansBold), 13, {958, 518}, "VQ 727-200", Shield);
  c.text(art::font_path(art::Sans), 9, {958, 538}, "TEST AIRCRAFT", Shield);
  art::write_bitmap8(dir + "/vq727_main.bmp", c);
}

}  // namespace

int main(int argc, char** argv) { return art::run_generator(argc, argv, "make_fixture_panel", fixture_panel); }
