/*
 * Paints the picture on one canvas from back to front, so what is drawn later covers what lies
 * under it. draw_flight_deck fixes that order: the view outside, window frames, glareshield, both
 * instrument blocks, engine gauges, pedestal. The helpers work in absolute pixels with y growing
 * downward. A dial starts with dial_base for its bezel and face, then gets its marks, and a needle
 * goes on last where it has one. Readings and positions are fixed in the code, so there is no
 * input.
 */
#include "flight_deck.h"

#include <cmath>
#include <numbers>
#include <string>

namespace catalogue_art {
namespace {

using art::Canvas;
using art::Point;
using art::Rgb;
using art::rgb;

constexpr int Width = 1024, Height = 768;
// Lower edges of the bands: the windscreen runs from 0 to 150, the glareshield to 200, the panel
// to 560 and the pedestal from there to Height.
constexpr double WindscreenBottom = 150, GlareshieldBottom = 200, PanelBottom = 560;

const Rgb FrameGrey = rgb(46, 50, 56);
const Rgb PanelGrey = rgb(88, 98, 108);
const Rgb PanelDark = rgb(62, 70, 78);
const Rgb Glare = rgb(28, 30, 34);
const Rgb Bezel = rgb(34, 36, 40);
const Rgb Face = rgb(12, 12, 14);
const Rgb White = rgb(238, 238, 232);
const Rgb Amber = rgb(255, 176, 40);
const Rgb Green = rgb(80, 230, 110);

// Linear blend: t = 0 gives a, t = 1 gives b. It is not clamped, so callers keep t in that range.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Angles run clockwise from straight up; the cosine is subtracted because y grows downward. From
// (100, 100), radius 50 at 90 degrees gives (150, 100). A negative radius lands on the opposite
// side, which is how needle draws its tail.
Point polar(Point c, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {c.x + radius * std::sin(a), c.y - radius * std::cos(a)};
}

// The static local means the path is looked up once, on the first call.
const std::string& font() {
  static const std::string path = art::font_path(art::Sans);
  return path;
}
const std::string& bold_font() {
  static const std::string path = art::font_path(art::SansBold);
  return path;
}

void draw_outside(Canvas& c) {
  const Rgb zenith = rgb(38, 92, 170), haze = rgb(176, 204, 228);
  const double horizon = 122;
  for (int y = 0; y < horizon; ++y) c.fill_rect(0, y, Width, 1, mix(zenith, haze, y / horizon));
  for (int y = static_cast<int>(horizon); y < WindscreenBottom; ++y) {
    // The divisor is the height of the ground, 150 - 122 = 28 rows, and must change with the
    // horizon or the windscreen's edge.
    c.fill_rect(0, y, Width, 1, mix(rgb(120, 132, 110), rgb(84, 104, 70), (y - horizon) / 28));
  }
  // Fair-weather cumulus, each a cluster of puffs with a grey base.
  const Point clouds[] = {{230, 92}, {420, 70}, {690, 96}, {880, 80}, {90, 60}};
  for (Point p : clouds) {
    c.fill_rect(p.x - 50, p.y + 6, 100, 6, rgb(200, 206, 214));
    for (int i = 0; i < 5; ++i) {
      // The comparisons count as 0 or 1, giving radii 14, 18, 20, 18, 14. A puff's centre rises by
      // 0.4 of its radius, so the middle one ends at p.y + 12, level with the bottom of the grey
      // base.
      const double dx = -40 + 20 * i, r = 14 + 6 * (i == 2) + 4 * (i == 1 || i == 3);
      c.fill_circle({p.x + dx, p.y - r * 0.4}, r, rgb(246, 248, 250));
    }
  }
  // A runway far ahead, in perspective.
  c.fill_polygon({{500, horizon + 2}, {524, horizon + 2}, {600, WindscreenBottom}, {424, WindscreenBottom}},
                 rgb(70, 72, 76));
  for (int i = 0; i < 4; ++i) {
    // Stripes grow towards the viewer: the first spans y 128 to 131, the last 146 to 152. Its
    // final two pixels pass the windscreen's edge and are covered by draw_glareshield later.
    const double y0 = horizon + 6 + i * 6, y1 = y0 + 3 + i;
    c.fill_rect(510.5, y0, 2.5 + i * 0.6, y1 - y0, rgb(230, 230, 230));
  }
}

void draw_window_frames(Canvas& c) {
  c.fill_rect(0, 0, Width, 14, FrameGrey);  // overhead panel edge
  c.fill_polygon({{0, 0}, {60, 0}, {30, WindscreenBottom}, {0, WindscreenBottom}}, FrameGrey);
  c.fill_polygon({{Width - 60, 0}, {Width, 0}, {Width, WindscreenBottom}, {Width - 30, WindscreenBottom}}, FrameGrey);
  c.fill_polygon({{498, 0}, {526, 0}, {520, WindscreenBottom}, {504, WindscreenBottom}}, FrameGrey);
  c.fill_polygon({{238, 0}, {258, 0}, {266, WindscreenBottom}, {250, WindscreenBottom}}, FrameGrey);
  c.fill_polygon({{766, 0}, {786, 0}, {774, WindscreenBottom}, {758, WindscreenBottom}}, FrameGrey);
  c.line({62, 16}, {236, 16}, 2, rgb(90, 96, 104));  // window seal highlights
  c.line({528, 16}, {764, 16}, 2, rgb(90, 96, 104));
}

// x and y are the top left of the dark box. The label sits 7 pixels above it, so callers leave
// room there; the value sits at half the box's height of 18.
void digit_window(Canvas& c, double x, double y, double w, const std::string& label, const std::string& value) {
  c.text(font(), 9, {x + w / 2, y - 7}, label, White);
  c.fill_rect(x, y, w, 18, rgb(6, 6, 6));
  c.text(bold_font(), 13, {x + w / 2, y + 9}, value, Amber);
}

void draw_glareshield(Canvas& c) {
  c.fill_polygon({{0, WindscreenBottom}, {Width, WindscreenBottom}, {Width, GlareshieldBottom}, {0, GlareshieldBottom}},
                 Glare);
  c.fill_rect(0, WindscreenBottom, Width, 4, rgb(14, 14, 16));
  // Mode control panel.
  c.fill_rect(300, 158, 424, 36, rgb(100, 108, 116));
  c.frame_rect(300, 158, 424, 36, 1.5, rgb(40, 44, 48));
  digit_window(c, 320, 172, 46, "IAS", "250");
  digit_window(c, 400, 172, 46, "HDG", "270");
  digit_window(c, 480, 172, 62, "ALT", "12000");
  digit_window(c, 576, 172, 54, "V/S", "-1200");
  for (int i = 0; i < 3; ++i) c.fill_rect(650 + 22 * i, 172, 16, 12, i == 1 ? Green : rgb(50, 54, 58));
  // Master warning and caution lights on either side.
  for (double x : {60.0, 130.0, 880.0, 950.0}) {
    c.fill_rect(x, 168, 40, 20, x < 100 || x > 940 ? rgb(140, 20, 20) : rgb(150, 100, 10));
    c.frame_rect(x, 168, 40, 20, 1.5, rgb(10, 10, 10));
  }
}

// r is the radius of the face alone. The bezel adds 8 pixels and the shadow reaches further to the
// lower right, so dials need more space than 2 * r.
void dial_base(Canvas& c, Point centre, double r) {
  c.fill_circle({centre.x + 3, centre.y + 4}, r + 8, rgb(40, 46, 52));  // shadow on the panel
  c.fill_circle(centre, r + 8, Bezel);
  c.fill_ring(centre, r + 5, r + 7, rgb(70, 74, 80));
  c.fill_circle(centre, r, Face);
}

// Ticks and labels over an arc; `value_at` maps a tick index to its angle in degrees.
void scale(Canvas& c, Point centre, double r, int ticks, double from, double to, int label_every,
           const std::string* labels) {
  for (int i = 0; i <= ticks; ++i) {
    // Both ends get a mark, so there are ticks + 1. For airspeed, 32 ticks over 300 degrees stand
    // 9.375 apart, which puts tick 4 at -112.5.
    const double a = from + (to - from) * i / ticks;
    const bool major = i % label_every == 0;
    c.line(polar(centre, r - (major ? 11 : 6), a), polar(centre, r - 1, a), major ? 2.2 : 1.2, White);
    // A non-null labels must hold ticks / label_every + 1 strings, 32 / 4 + 1 = 9 for airspeed.
    // Null draws the marks without text.
    if (major && labels) c.text(font(), r * 0.2, polar(centre, r - 22, a), labels[i / label_every], White);
  }
}

void needle(Canvas& c, Point centre, double length, double degrees, Rgb colour) {
  c.line(polar(centre, -length * 0.18, degrees), polar(centre, length, degrees), 3.2, colour);
  c.fill_circle(centre, 5, rgb(60, 60, 60));
}

void airspeed(Canvas& c, Point p, double r) {
  dial_base(c, p, r);
  const std::string labels[] = {"60", "100", "150", "200", "250", "300", "350", "400", "450"};
  scale(c, p, r, 32, -150, 150, 4, labels);
  c.text(font(), r * 0.17, {p.x, p.y - r * 0.3}, "KNOTS", White);
  c.fill_rect(p.x - 20, p.y + r * 0.12, 40, 15, rgb(30, 30, 30));  // clear of the 60 and 450 marks
  c.text(bold_font(), r * 0.2, {p.x, p.y + r * 0.12 + 7.5}, ".452", White);
  needle(c, p, r - 6, 58, White);
  needle(c, p, r - 4, 122, rgb(220, 40, 40));  // maximum allowed speed
}

void attitude(Canvas& c, Point p, double r) {
  dial_base(c, p, r);
  // pitch is in pixels: the horizon passes 6 below the centre, measured along the tilted axis. The
  // negative bank makes it rise to the right.
  const double pitch = 6, bank = -12 * std::numbers::pi / 180;
  const double ca = std::cos(bank), sa = std::sin(bank);
  // Turns the offset from the centre back by the bank angle and compares its downward part with
  // pitch. The test in below is the complement, so a point in the disc is either sky or ground.
  auto above = [&](double x, double y) {
    const double dx = x - p.x, dy = y - p.y;
    return dx * dx + dy * dy <= r * r && (-dx * sa + dy * ca) < pitch;
  };
  auto below = [&](double x, double y) {
    const double dx = x - p.x, dy = y - p.y;
    return dx * dx + dy * dy <= r * r && (-dx * sa + dy * ca) >= pitch;
  };
  c.fill_shape(above, rgb(40, 130, 210), p.x - r, p.y - r, p.x + r, p.y + r);
  c.fill_shape(below, rgb(140, 90, 40), p.x - r, p.y - r, p.x + r, p.y + r);
  for (int step = -2; step <= 2; ++step) {
    if (step == 0) continue;
    // Steps -2, -1, 1 and 2 give offsets 30, 18, -6 and -18, spaced by 12 around the horizon at 6.
    // Odd steps get the short bars; -1 % 2 is -1, which still counts as true.
    const double off = pitch - step * 12, half = step % 2 ? 10 : 18;
    // Rotates the opposite way to the test in above: half runs along the tilted horizon and off
    // across it, which keeps the bars parallel to the horizon.
    const Point a{p.x + (-half) * ca - off * sa, p.y + (-half) * sa + off * ca};
    const Point b{p.x + half * ca - off * sa, p.y + half * sa + off * ca};
    c.line(a, b, 1.5, White);
  }
  c.line({p.x - r * 0.75, p.y}, {p.x - r * 0.25, p.y}, 4, rgb(250, 200, 30));  // aircraft symbol
  c.line({p.x + r * 0.25, p.y}, {p.x + r * 0.75, p.y}, 4, rgb(250, 200, 30));
  c.fill_rect(p.x - 3, p.y - 3, 6, 6, rgb(250, 200, 30));
  scale(c, p, r, 6, -60, 60, 6, nullptr);
}

void altimeter(Canvas& c, Point p, double r) {
  dial_base(c, p, r);
  const std::string labels[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Stopping at 352.8 makes 49 steps of 7.2 degrees, a fiftieth of a turn, with digits 36 degrees
  // apart. One more step would put a second mark on 0 and ask for an eleventh label.
  scale(c, p, r, 49, 0, 352.8, 5, labels);  // the full circle, 360 falling on 0
  c.fill_rect(p.x - 26, p.y + r * 0.22, 52, 16, rgb(30, 30, 30));
  c.text(bold_font(), r * 0.2, {p.x, p.y + r * 0.22 + 8}, "12000", White);
  needle(c, p, r - 8, 0, White);
}

void vertical_speed(Canvas& c, Point p, double r) {
  dial_base(c, p, r);
  const std::string labels[] = {"6", "4", "2", "1", "0", "1", "2", "4", "6"};
  // A step is 350 / 16 = 21.875 degrees, so tick 8, labelled 0, falls at -90.
  scale(c, p, r, 16, -265, 85, 2, labels);  // nought at nine o'clock, climb above, descent below
  c.text(font(), r * 0.17, {p.x + r * 0.35, p.y}, "VS", White);
  // About 5.6 steps from the start, which is between the lower 2 and 1, nearer the 1.
  needle(c, p, r - 6, -143, White);
}

void heading(Canvas& c, Point p, double r) {
  dial_base(c, p, r);
  const double hdg = 270;
  for (int i = 0; i < 72; ++i) {
    // The card turns and the pointer stays put. Subtracting the heading brings mark 54, which is
    // 54 * 5 = 270, to the top, and names[54 / 6] is W.
    const double a = i * 5 - hdg;
    const bool major = i % 6 == 0;
    c.line(polar(p, r - (major ? 10 : 5), a), polar(p, r - 1, a), major ? 2 : 1, White);
    if (major) {
      static const char* const names[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
      c.text(font(), r * 0.17, polar(p, r - 20, a), names[i / 6], White);
    }
  }
  c.line({p.x, p.y - r * 0.55}, {p.x, p.y + r * 0.55}, 3, rgb(230, 60, 200));  // course needle
  c.fill_polygon({{p.x, p.y - 10}, {p.x + 12, p.y + 8}, {p.x, p.y + 3}, {p.x - 12, p.y + 8}}, White);
  c.fill_polygon({{p.x, p.y - r - 2}, {p.x + 6, p.y - r - 10}, {p.x - 6, p.y - r - 10}}, Amber);
}

// reading is a fraction of the sweep: 0 points to -135 degrees, 0.5 straight up and 1 to 135. It
// is not clamped, so a value outside that range carries the needle past the end marks.
void small_gauge(Canvas& c, Point p, double r, double reading, const std::string& label) {
  dial_base(c, p, r);
  scale(c, p, r, 10, -135, 135, 5, nullptr);
  c.text(font(), 9, {p.x, p.y + r * 0.5}, label, White);
  needle(c, p, r - 4, -135 + 270 * reading, White);
}

// x0 is the block's left edge, and captain picks between mirrored layouts: airspeed stays
// outboard, the altimeter and vertical speed towards the middle of the deck.
void captain_instruments(Canvas& c, double x0, bool captain) {
  const double top = 265, bottom = 420, r = 52;
  const double cols[] = {x0 + 85, x0 + 215, x0 + 345};
  if (captain) {
    airspeed(c, {cols[0], top}, r);
    attitude(c, {cols[1], top}, r + 6);
    altimeter(c, {cols[2], top}, r);
  } else {
    altimeter(c, {cols[0], top}, r);
    attitude(c, {cols[1], top}, r + 6);
    airspeed(c, {cols[2], top}, r);
  }
  vertical_speed(c, {cols[captain ? 2 : 0], bottom}, r - 6);
  heading(c, {cols[1], bottom}, r + 6);
  small_gauge(c, {cols[captain ? 0 : 2], bottom}, r - 10, 0.4, "RMI");
}

void engine_instruments(Canvas& c) {
  c.fill_rect(448, 214, 128, 330, PanelDark);
  const char* const rows[] = {"EPR", "N1", "EGT", "N2"};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Readings range from 0.40 at the bottom left to 0.63 at the top right.
      const double reading = 0.55 + 0.04 * col - 0.05 * row;
      small_gauge(c, {472.0 + 40 * col, 248.0 + 80 * row}, 16, reading, "");
    }
    // Lies 28 pixels below the gauges' centres, beyond their bezels of radius 16 + 8 = 24.
    c.text(font(), 9, {512, 276.0 + 80 * row}, rows[row], White);
  }
}

void pedestal(Canvas& c) {
  c.fill_rect(0, PanelBottom, Width, Height - PanelBottom, rgb(36, 38, 42));
  c.fill_polygon({{380, PanelBottom}, {644, PanelBottom}, {690, Height}, {334, Height}}, rgb(70, 76, 84));
  for (int i = 0; i < 3; ++i) {
    const double x = 440 + 48 * i;
    c.fill_rect(x, 590, 14, 70, rgb(150, 150, 150));
    // The grip is centred on the lever, at x + 7, and covers its top.
    c.fill_rect(x - 8, 580, 30, 16, rgb(220, 220, 220));
  }
  c.fill_rect(420, 690, 184, 60, rgb(30, 32, 36));  // radio panel
  digit_window(c, 436, 714, 64, "NAV 1", "110.30");
  digit_window(c, 520, 714, 64, "STBY", "113.90");
  // Control columns.
  for (double x : {170.0, 854.0}) {
    c.fill_rect(x - 10, 640, 20, 128, rgb(20, 20, 22));
    c.fill_polygon({{x - 80, 620}, {x + 80, 620}, {x + 70, 650}, {x - 70, 650}}, rgb(24, 24, 28));
    c.fill_rect(x - 90, 600, 22, 60, rgb(24, 24, 28));
    c.fill_rect(x + 68, 600, 22, 60, rgb(24, 24, 28));
  }
}

}  // namespace

art::Canvas draw_flight_deck() {
  Canvas c(Width, Height, PanelGrey);
  draw_outside(c);
  draw_window_frames(c);
  c.fill_rect(0, GlareshieldBottom, Width, PanelBottom - GlareshieldBottom, PanelGrey);
  // Four lines at t = 0, 0.25, 0.5 and 0.75 fade from near black towards the panel grey, as a
  // shadow under the glareshield.
  for (int i = 0; i < 4; ++i)
    c.line({0, GlareshieldBottom + 1.0 + i}, {Width, GlareshieldBottom + 1.0 + i}, 1,
           mix(rgb(20, 20, 22), PanelGrey, i / 4.0));
  draw_glareshield(c);
  captain_instruments(c, 0, true);
  // An offset of 600 puts the columns at 685, 815 and 945, leaving the middle free for the engine
  // panel at 448 to 576.
  captain_instruments(c, 600, false);
  engine_instruments(c);
  pedestal(c);
  return c;
}

}  // namespace catalogue_art
