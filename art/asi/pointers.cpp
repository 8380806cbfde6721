/*
 * Draws the needles, the speed bug and the M flag from fixed pixel coordinates, each on a new
 * canvas. The two needles share a canvas size, an axis and a hub, so they can turn about the same
 * point. Later shapes cover earlier ones, and the hub goes on last to hide the inner end of the
 * shaft or band.
 */
#include "pointers.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace asi_art {
namespace {

constexpr int PointerLength = 117, PointerHeight = 13;
constexpr double Axis = 6.5;  // centre of row 6
const art::Rgb HubGrey = art::rgb(150, 150, 150);
const art::Rgb ShaftGrey = art::rgb(176, 176, 176);
const art::Rgb PointerYellow = art::rgb(198, 198, 41);
const art::Rgb PoleRed = art::rgb(147, 35, 35);
const art::Rgb White = art::rgb(244, 244, 244);

// Radius 6 about 6.5 reaches from 0.5 to 12.5, just inside the 13 rows.
void draw_hub(art::Canvas& c) {
  c.fill_circle({Axis, Axis}, 6.0, HubGrey);
  c.fill_circle({Axis, Axis}, 2.0, art::rgb(70, 70, 70));
}

}  // namespace

art::Canvas airspeed_pointer() {
  art::Canvas c(PointerLength, PointerHeight);
  c.fill_rect(Axis, 4, 72 - Axis, 5, ShaftGrey);  // rows 4 to 8
  // A lens from the shaft's width, swelling and then narrowing to a point on the axis at x 116.
  std::vector<art::Point> lens;
  // Half the lens's height at share t of its length: 2.55 at t = 0, close to the shaft's 2.5, a
  // peak of 3.6 at t = 1/3 (x about 85.7), and 0 at t = 1.
  auto half_width = [](double t) { return 3.6 * std::sin(std::numbers::pi * (0.25 + 0.75 * t)); };
  // Along the upper edge to the tip, then back along the lower one, so the outline does not cross
  // itself. It starts at x 70, two pixels inside the shaft, to leave no gap.
  for (int i = 0; i <= 24; ++i) lens.push_back({70.0 + 47.0 * i / 24.0, Axis - half_width(i / 24.0)});
  for (int i = 24; i >= 0; --i) lens.push_back({70.0 + 47.0 * i / 24.0, Axis + half_width(i / 24.0)});
  c.fill_polygon(lens, PointerYellow);
  draw_hub(c);
  return c;
}

art::Canvas max_speed_pointer() {
  art::Canvas c(PointerLength, PointerHeight);
  // A band of rows 2 to 10 with stripes slanting at 45 degrees, red and white.
  c.fill_shape([](double x, double y) { return std::fmod(x + y + 100.0, 10.0) < 5.0; }, PoleRed, Axis, 2, 100, 11);
  // The exact complement of the red test. On y = 3, x = 20 gives 123, remainder 3, red; x = 25
  // gives 128, remainder 8, white. Adding 100, a multiple of the period, does not move the
  // stripes.
  c.fill_shape([](double x, double y) { return std::fmod(x + y + 100.0, 10.0) >= 5.0; }, White, Axis, 2, 100, 11);
  // These three fills return everything outside the band to pure black. They must precede the tip,
  // which lies beyond x 100, and the hub, which reaches into the outer rows.
  c.fill_rect(0, 0, PointerLength, 2, art::rgb(0, 0, 0));
  c.fill_rect(0, 11, PointerLength, 2, art::rgb(0, 0, 0));
  c.fill_rect(100, 0, 17, PointerHeight, art::rgb(0, 0, 0));
  c.fill_polygon({{100, 2}, {117, Axis - 0.01}, {117, Axis + 0.01}, {100, 11}}, White);
  draw_hub(c);
  return c;
}

art::Canvas speed_bug() {
  art::Canvas c(22, 22);
  const art::Rgb orange = art::rgb(255, 96, 28);
  // The halves mirror each other about y = 10.5, the centre of row 10, and widen from 5 pixels at
  // the left to 20 at the right.
  c.fill_polygon({{0, 8.0}, {22, 0.5}, {22, 10.5}, {0, 10.5}}, orange);
  c.fill_polygon({{0, 10.5}, {22, 10.5}, {22, 20.5}, {0, 13.0}}, orange);
  c.fill_rect(0, 10, 22, 1, art::rgb(60, 24, 10));  // the dark split along the axis
  return c;
}

art::Canvas manual_flag() {
  const art::Rgb field = art::rgb(8, 8, 8);
  const art::Rgb red = art::rgb(255, 0, 0);
  // The field is near black, not pure black, so it does not count as transparent and hides the
  // recess beneath.
  art::Canvas c(21, 30, field);
  c.text(art::font_path(art::SansBold), 15.0, {10.5, 8.5}, "M", red);
  c.fill_polygon({{10.5, 19.0}, {16.5, 27.0}, {4.5, 27.0}}, red);
  return c;
}

}  // namespace asi_art
