// A gauge shaped like the airspeed indicator for measuring: a 272 x 270 dial, five digit drums
// and three needles (two pointers on the centre, a marker on the rim), with the update work a
// host does per frame (value to direction through a scale table, turn limits, drum values).
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fixture_gauge.h"

namespace panelsim::bench {

using testing::Colour;
using testing::FixtureBitmap;

// In pixels of the dial bitmap; dial_face draws round this point and all three needles are placed
// on it.
inline constexpr gauge::PixelPoint DialCentre{137, 134};

struct ScaleEntry {
  double value, degrees;
};
// Knots against degrees clockwise from the top. The values must rise strictly, since
// scale_direction takes the first entry not below its input and divides by the step between
// neighbours.
inline constexpr ScaleEntry Scale[] = {{60, 0.0},    {80, 30.7},   {100, 60.3},  {120, 90.0},  {140, 119.1},
                                       {160, 148.6}, {180, 166.4}, {200, 183.7}, {250, 228.9}, {300, 255.2},
                                       {350, 282.4}, {400, 308.9}, {450, 334.9}};

// Interpolates linearly within the step that holds the value: 110 knots lies halfway from 100 to
// 120, so 60.3 + 0.5 * 29.7 gives 75.15 degrees. Input off the scale takes the direction of the
// nearer end, 0 or 334.9.
inline double scale_direction(double value) {
  value = std::clamp(value, Scale[0].value, std::end(Scale)[-1].value);
  for (size_t i = 1; i < std::size(Scale); ++i) {
    if (value <= Scale[i].value) {
      const double f = (value - Scale[i - 1].value) / (Scale[i].value - Scale[i - 1].value);
      return Scale[i - 1].degrees + f * (Scale[i].degrees - Scale[i - 1].degrees);
    }
  }
  return std::end(Scale)[-1].degrees;
}

// One step from current, at most limit either way: from 0 toward 90 with limit 7 gives 7. It takes
// no short way across 360, which fits a scale running from 0 to 334.9. The limit must not be
// negative.
inline double turn_toward(double current, double wanted, double limit) {
  return current + std::clamp(wanted - current, -limit, limit);
}

inline FixtureBitmap dial_face() {
  FixtureBitmap b(272, 270, {92, 100, 116});
  const Colour black{0, 0, 0}, white{240, 240, 240};
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const double dx = x - DialCentre.x, dy = y - DialCentre.y, r = std::hypot(dx, dy);
      if (r > 126) continue;
      // With y growing downward, atan2(dx, -dy) is 0 straight up and grows clockwise; adding 360
      // lifts the negative left half into range.
      const double degrees = std::fmod(std::atan2(dx, -dy) * 180 / std::numbers::pi + 360, 360);
      const bool mark = r > 108 && std::fmod(degrees, 10.0) < 1.2;
      b.set(x, y, mark ? white : black);
    }
  }
  b.fill(94, 164, 82, 32, {24, 24, 24});  // knots window
  b.fill(110, 61, 54, 50, {24, 24, 24});  // Mach window
  return b;
}

// Hub of radius 6 on 6, 6, a shaft 5 rows thick, a point at x 116 on row 6; black ground.
inline FixtureBitmap pointer(Colour shaft, Colour point) {
  FixtureBitmap b(117, 13);
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 117; ++x) {
      // Full thickness up to x 72, then a linear taper: 1.25 at x 94 (three rows) and 0 at 116,
      // which leaves row 6 alone.
      const double half = x < 72 ? 2.5 : 2.5 * (116 - x) / 44.0;
      if (std::hypot(x - 6, y - 6) <= 6) {
        b.set(x, y, {150, 150, 150});
      } else if (std::abs(y - 6) <= half) {
        b.set(x, y, x < 72 ? shaft : point);
      }
    }
  }
  return b;
}

inline FixtureBitmap marker() {
  FixtureBitmap b(22, 22);
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 22; ++x) {
      if (std::abs(y - 10) <= 1 + x / 2) b.set(x, y, y == 10 ? Colour{60, 20, 0} : Colour{240, 90, 30});
    }
  }
  return b;
}

// Ten 32-row cells with a bar "glyph" per digit, `wrap` rows of the neighbours at each end.
inline FixtureBitmap strip(int wrap, Colour ink) {
  FixtureBitmap b(25, 320 + 2 * wrap);
  for (int row = 0; row < b.height; ++row) {
    // Adding 320 keeps the rows above the first cell from going negative, so they wrap to the 9:
    // with wrap 9, row 0 gives 311, which is row 23 of digit 9.
    const int cell_row = (row - wrap + 320) % 32, digit = ((row - wrap + 320) / 32) % 10;
    if (cell_row < 4 || cell_row > 27) continue;
    for (int x = 4; x < 21; ++x) {
      if (x < 8 || x > 16 || (cell_row - 4) % (digit + 2) == 0) b.set(x, row, ink);
    }
  }
  return b;
}

struct AirspeedFixture {
  testing::FixtureGauge g;
  gauge::StaticImageElement* dial;
  gauge::MovingImageElement* drums[5];
  gauge::NeedleElement* needles[3];  // speed bug, maximum speed, airspeed

  AirspeedFixture() {
    g.add_bitmap(4096, dial_face());
    const Colour yellow{214, 214, 33}, grey{220, 220, 220};
    g.add_bitmap(5632, strip(9, yellow));
    g.add_bitmap(5635, FixtureBitmap(24, 46, {1, 1, 1}));
    for (int id : {5888, 6144}) {
      g.add_bitmap(id, strip(0, yellow));
      g.add_bitmap(id + 3, FixtureBitmap(25, 28, {1, 1, 1}));
    }
    g.add_bitmap(4352, strip(9, grey));
    g.add_bitmap(4355, FixtureBitmap(24, 46, {1, 1, 1}));
    g.add_bitmap(4608, strip(0, grey));
    g.add_bitmap(4611, FixtureBitmap(25, 28, {1, 1, 1}));
    g.add_bitmap(4864, pointer({150, 150, 150}, {198, 198, 41}));
    g.add_bitmap(5376, pointer({147, 35, 35}, {255, 255, 255}));
    g.add_bitmap(5120, marker());

    dial = &g.make<gauge::StaticImageElement>(gauge::KindStaticImage, 4096);
    dial->header.draw_flags = gauge::DrawTransparent;
    // In the order of values in update: units, tens and hundreds of knots, then Mach hundredths
    // and tenths. The two rolling drums run to 10, where the wrapped strip shows 0 again; the
    // stepped ones end at 9.
    const struct {
      std::int32_t id;
      gauge::PixelPoint at;
      double y_max;
    } drum_table[] = {{5632, {148, 156}, 10},
                      {5888, {122, 166}, 9},
                      {6144, {96, 166}, 9},
                      {4352, {138, 63}, 10},
                      {4608, {112, 73}, 9}};
    gauge::ElementHeader* chain = &dial->header;
    for (int i = 0; i < 5; ++i) {
      drums[i] = &g.make<gauge::MovingImageElement>(gauge::KindMovingImage, drum_table[i].id, drum_table[i].at);
      drums[i]->header.draw_flags = gauge::DrawErase;
      drums[i]->y_max = drum_table[i].y_max;
      g.attach(*chain, {&drums[i]->header});
      chain = &drums[i]->header;
    }
    const struct {
      std::int32_t id;
      gauge::PixelPoint pivot;
    } needle_table[] = {{5120, {-100, 10}}, {5376, {6, 6}}, {4864, {6, 6}}};
    for (int i = 0; i < 3; ++i) {
      needles[i] = &g.make<gauge::NeedleElement>(gauge::KindNeedle, needle_table[i].id, DialCentre);
      needles[i]->header.pivot = needle_table[i].pivot;
      needles[i]->header.draw_flags = gauge::DrawTransparent | gauge::DrawErase;
      g.attach(*chain, {&needles[i]->header});
      chain = &needles[i]->header;
    }
  }

  // One host update at `airspeed` knots (and a Mach number from it).
  void update(double airspeed) {
    const double mach = airspeed / 661.0;
    const double targets[3] = {scale_direction(std::floor(airspeed / 10) * 10 + 20), scale_direction(350),
                               scale_direction(airspeed)};
    const double limits[3] = {1, 6, 7};
    for (int i = 0; i < 3; ++i) {
      // A reference into the kept state, so each limited turn starts where the last update left
      // the needle.
      double& degrees = g.states[&needles[i]->header].needle_degrees;
      degrees = turn_toward(degrees, targets[i], limits[i]);
    }
    const double units = std::fmod(airspeed, 10.0);
    // At 257 knots the drums get 7, 5 and 2, and Mach 0.389 gives 8.88 and 3. Units and Mach
    // hundredths keep their fraction and roll; the floored ones jump.
    const double values[5] = {units, std::floor(std::fmod(airspeed / 10, 10)), std::floor(airspeed / 100),
                              std::fmod(mach * 100, 10.0), std::floor(mach * 10)};
    for (int i = 0; i < 5; ++i) g.states[&drums[i]->header].moving_y = values[i];
  }
};

}  // namespace panelsim::bench
