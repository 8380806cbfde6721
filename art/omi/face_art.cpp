#include "face_art.h"

#include <algorithm>
#include <cmath>

#include "lamp_art.h"
#include "omi_geometry.h"
#include "omi_palette.h"

namespace omi_art {
namespace {

art::Rgb mix(art::Rgb a, art::Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool in_rounded_rect(double x, double y, double left, double top, double right, double bottom, double radius) {
  if (x < left || x > right || y < top || y > bottom) return false;
  const double cx = std::clamp(x, left + radius, right - radius);
  const double cy = std::clamp(y, top + radius, bottom - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

void rounded_rect(art::Canvas& c, double left, double top, double right, double bottom, double radius,
                  art::Rgb colour) {
  c.fill_shape([&](double x, double y) { return in_rounded_rect(x, y, left, top, right, bottom, radius); }, colour,
               left, top, right, bottom);
}

// A raised plate: a light edge up and left, a dark edge down and right, and a body that
// shades from top to bottom.
void raised_plate(art::Canvas& c, double left, double top, double right, double bottom, double radius,
                  art::Rgb top_colour, art::Rgb bottom_colour) {
  rounded_rect(c, left, top, right, bottom, radius, mix(top_colour, art::rgb(255, 255, 255), 0.3));
  rounded_rect(c, left + 1, top + 1, right, bottom, radius, mix(bottom_colour, art::rgb(0, 0, 0), 0.45));
  for (int row = static_cast<int>(top) + 1; row < static_cast<int>(bottom) - 1; ++row) {
    const art::Rgb shade = mix(top_colour, bottom_colour, (row - top) / (bottom - top));
    c.fill_shape(
        [&](double x, double y) {
          return y >= row && y < row + 1 && in_rounded_rect(x, y, left + 1, top + 1, right - 1, bottom - 1, radius - 1);
        },
        shade, left, row, right, row + 1);
  }
}

// The part of a ring that faces the upper left, for a bevel's highlight.
void lit_arc(art::Canvas& c, art::Point centre, double inner, double outer, art::Rgb colour) {
  c.fill_shape(
      [&](double x, double y) {
        const double dx = x - centre.x, dy = y - centre.y, d2 = dx * dx + dy * dy;
        return d2 >= inner * inner && d2 <= outer * outer && dx + dy < -0.3 * std::sqrt(d2);
      },
      colour, centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer);
}

struct UnlitLens {
  int top;
  art::Rgb centre, edge;
  const char* letter;  // the marker it shows: Inner, Middle, Outer
  art::Rgb ink;        // the letter, moulded into the glass
};

// An unlit lens: frosted glass that darkens toward its rim, with fresnel rings, the marker's
// letter and a spot of reflected light, sunk in a dark bezel.
void lens(art::Canvas& c, const UnlitLens& lens) {
  const art::Point centre = lens_centre(lens.top);
  c.fill_circle(centre, LensRadius + 2.6, art::rgb(78, 80, 84));
  lit_arc(c, centre, LensRadius + 1.4, LensRadius + 2.6, art::rgb(176, 178, 182));
  c.fill_circle(centre, LensRadius + 1.4, art::rgb(24, 24, 26));
  constexpr int Steps = 14;
  for (int i = 0; i < Steps; ++i) {
    const double t = static_cast<double>(i) / Steps;
    c.fill_circle(centre, LensRadius * (1 - t), mix(lens.edge, lens.centre, std::sqrt(t)));
  }
  for (double r : {7.0, 10.0}) c.fill_ring(centre, r, r + 0.6, mix(lens.edge, lens.centre, 1.15 - r / 14));
  c.text(art::font_path(art::SansBold), 12.5, centre, lens.letter, lens.ink);
  const art::Point glint = {centre.x - 7.0, centre.y - 6.5};
  c.fill_circle(glint, 3.2, mix(lens.centre, art::rgb(255, 255, 255), 0.25));
  c.fill_circle(glint, 1.6, mix(lens.centre, art::rgb(255, 255, 255), 0.55));
}

void screw(art::Canvas& c, art::Point centre) {
  c.fill_circle(centre, 3.4, art::rgb(52, 53, 56));
  c.fill_circle(centre, 2.7, art::rgb(150, 152, 156));
  lit_arc(c, centre, 1.2, 2.7, art::rgb(200, 202, 206));
  c.line({centre.x - 2.2, centre.y + 1.2}, {centre.x + 2.2, centre.y - 1.2}, 0.9, art::rgb(44, 44, 48));
}

void lamp_strip(art::Canvas& c) {
  raised_plate(c, 0, 0, StripWidth, FaceHeight, 3, art::rgb(132, 134, 138), art::rgb(100, 102, 106));
  static constexpr UnlitLens lenses[] = {
      {InnerTop, art::rgb(150, 150, 146), art::rgb(70, 70, 68), "I", art::rgb(52, 52, 50)},
      {MiddleTop, art::rgb(156, 92, 22), art::rgb(70, 36, 6), "M", art::rgb(36, 18, 2)},
      {OuterTop, art::rgb(46, 58, 132), art::rgb(14, 18, 54), "O", art::rgb(176, 186, 228)},
  };
  for (const UnlitLens& l : lenses) lens(c, l);
  c.text(art::font_path(art::SansBold), 9.5, {StripWidth / 2, 114}, "MKR", art::rgb(236, 236, 232));
  screw(c, {StripWidth / 2, 127.5});
}

void yd_off_housing(art::Canvas& c) {
  raised_plate(c, HousingLeft, HousingTop, HousingRight, HousingBottom, 2.5, art::rgb(72, 72, 76),
               art::rgb(50, 50, 54));
  const double left = LegendOrigin.x, top = LegendOrigin.y;
  const double bottom = top + LegendHeight;
  // The window sits a pixel deep: a dark line above and left of it, a light one below.
  c.fill_rect(left - 1, top - 1, LegendWidth + 2, LegendHeight + 2, art::rgb(96, 96, 100));
  c.fill_rect(left - 1, top - 1, LegendWidth + 1, LegendHeight + 1, art::rgb(16, 16, 18));
  for (int row = static_cast<int>(top); row < static_cast<int>(bottom); ++row) {
    const double t = (row - top) / LegendHeight;
    c.fill_rect(left, row, LegendWidth, 1, mix(art::rgb(34, 30, 30), art::rgb(22, 20, 20), t));
  }
  c.fill_rect(HousingLeft + 1, top + LegendSplitRow, HousingRight - HousingLeft - 2, 1, art::rgb(72, 72, 76));
  // Unlit, the engraved legend reads plainly through the smoked glass, as it does by day.
  draw_legend_text(c, LegendOrigin, art::rgb(168, 164, 158));
}

}  // namespace

art::Canvas annunciator_face() {
  art::Canvas face(FaceWidth, FaceHeight, to_rgb(Transparent));
  lamp_strip(face);
  yd_off_housing(face);
  return face;
}

}  // namespace omi_art
