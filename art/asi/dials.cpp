#include "dials.h"

#include <algorithm>
#include <cmath>

#include "asi_geometry.h"
#include "dial_face.h"

namespace asi_art {
namespace {

constexpr int DayWidth = 272, DayHeight = 270;
constexpr int LitWidth = 250, LitHeight = 251;

const art::Rgb Bezel = art::rgb(78, 90, 104);
const art::Rgb BezelLight = art::rgb(122, 134, 148);
const art::Rgb BezelShadow = art::rgb(44, 52, 62);

// The square case: a lighter top-left edge and a darker lower-right one, a bevelled ring
// around the glass.
void draw_bezel(art::Canvas& c) {
  c.fill_rect(0, 0, DayWidth, DayHeight, Bezel);
  c.fill_rect(0, 0, DayWidth, 2, BezelLight);
  c.fill_rect(0, 0, 2, DayHeight, BezelLight);
  c.fill_rect(0, DayHeight - 2, DayWidth, 2, BezelShadow);
  c.fill_rect(DayWidth - 2, 0, 2, DayHeight, BezelShadow);
  c.fill_ring(DialCentre, DialRadius, DialRadius + 6.5, art::rgb(36, 40, 46));
  c.fill_ring(DialCentre, DialRadius + 5.0, DialRadius + 6.5, art::rgb(150, 160, 172));
}

void draw_screw(art::Canvas& c, art::Point at) {
  c.fill_circle(at, 5.5, art::rgb(40, 44, 50));
  c.fill_circle(at, 4.5, art::rgb(150, 154, 160));
  c.fill_circle({at.x - 1, at.y - 1}, 2.5, art::rgb(185, 188, 194));
  c.line({at.x - 3.5, at.y + 2.0}, {at.x + 3.5, at.y - 2.0}, 1.3, art::rgb(45, 48, 54));
}

// The speed bug knob: a knurled grey rim around a flat face with its legend.
void draw_knob(art::Canvas& c) {
  const art::Point k = KnobCentre;
  c.fill_circle({k.x + 1.5, k.y + 2.0}, KnobRadius + 0.5, art::rgb(30, 34, 40));  // shadow on the case
  c.fill_circle(k, KnobRadius, art::rgb(96, 98, 102));
  for (int i = 0; i < 36; ++i) {
    const double d = i * 10.0;
    c.line(polar(k, KnobRadius - 3.5, d), polar(k, KnobRadius - 0.5, d), 1.4, art::rgb(58, 60, 64));
  }
  c.fill_circle(k, KnobRadius - 4.0, art::rgb(138, 140, 144));
  c.fill_circle({k.x - 2, k.y - 2}, KnobRadius - 9.0, art::rgb(150, 152, 156));
  c.text(art::font_path(art::SansCondensedBold), 8.0, {k.x, k.y - 5.0}, "PUSH", art::rgb(20, 20, 22));
  c.text(art::font_path(art::SansCondensedBold), 8.0, {k.x, k.y + 5.0}, "TO SET", art::rgb(20, 20, 22));
}

}  // namespace

art::Canvas day_dial() {
  art::Canvas c(DayWidth, DayHeight);
  draw_bezel(c);
  for (art::Point s : {art::Point{11, 11}, art::Point{261, 11}, art::Point{261, 259}, art::Point{10, 260}}) {
    draw_screw(c, s);
  }
  draw_knob(c);
  draw_dial_face(c, {0, 0},
                 {art::rgb(12, 12, 12), art::rgb(4, 4, 4), art::rgb(240, 240, 236), art::rgb(8, 8, 8),
                  art::rgb(3, 3, 3), art::rgb(84, 86, 90)});
  return c;
}

// Under the flood light the face glows cream, brightest at the top.
art::Canvas lit_face() {
  art::Canvas c(LitWidth, LitHeight);
  const art::Point shift = {LitFaceX, LitFaceY};
  draw_dial_face(c, shift,
                 {art::rgb(22, 16, 10), art::rgb(0, 0, 0), art::rgb(255, 232, 178), art::rgb(14, 10, 6),
                  art::rgb(6, 4, 2), art::rgb(112, 96, 68)});
  const double top = DialCentre.y - DialRadius - shift.y;
  for (int y = 0; y < LitHeight; ++y) {
    const double light = 1.0 - 0.42 * std::clamp((y - top) / (2 * DialRadius), 0.0, 1.0);
    for (int x = 0; x < LitWidth; ++x) {
      const art::Rgb p = c.at(x, y);
      if (p.r == 0 && p.g == 0 && p.b == 0) continue;  // outside the dial, and the windows: let through
      c.set(x, y, {p.r * light, p.g * light, p.b * light});
    }
  }
  return c;
}

}  // namespace asi_art
