#include "dial_face.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "asi_geometry.h"

namespace asi_art {
namespace {

constexpr double FineMark = 7.0;
constexpr double LongMark = 14.0;
constexpr double FineWidth = 1.2;
constexpr double LongWidth = 2.4;
constexpr double NumberSize = 14.0;
// Every number's box is centred on this one circle; the scale is crowded from 160 to 200, so
// the circle is chosen where those numbers still stand apart.
constexpr double NumberRadius = 88.0;
constexpr double NumberClearance = 2.0;  // least gap between a number and anything else drawn
constexpr double LabelSize = 10.0;

struct MarkRun {
  int from, to, step;  // knots
};
// Fine marks, and the longer marks over them.
constexpr MarkRun FineMarks[] = {{60, 100, 5}, {100, 160, 2}, {160, 250, 5}, {250, 450, 10}};
constexpr MarkRun LongMarks[] = {{60, 200, 10}, {225, 225, 25}, {250, 450, 50}};
struct Number {
  int knots;
  double nudge;  // degrees along the circle, where the scale crowds the numbers together
};
constexpr Number Numbers[] = {{60, 0},  {80, 0},  {100, 0}, {120, 0}, {140, 0}, {160, -3},
                              {180, 0}, {200, 3}, {250, 0}, {300, 0}, {350, 0}, {400, 0}};

constexpr art::Point MachPoint = {107.5, 97.5};
constexpr art::Point MachLabel = {133.0, 117.0};
constexpr art::Point KnotsLabel = {134.0, 149.0};

struct Rect {
  double left, top, right, bottom;
  Rect grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
  bool meets(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

Rect rect_of(const Box& b) { return {double(b.x), double(b.y), double(b.x + b.w), double(b.y + b.h)}; }

art::Point moved(art::Point p, art::Point shift) { return {p.x - shift.x, p.y - shift.y}; }

void mark(art::Canvas& canvas, art::Point centre, double knots, double length, double width, art::Rgb colour) {
  const double d = knots_to_degrees(knots);
  canvas.line(polar(centre, MarkOuter - length + width / 2, d), polar(centre, MarkOuter - width / 2, d), width, colour);
}

struct Numeral {
  std::string text;
  art::Point centre;  // in day-dial pixels
  Rect box;
};

// The box of the pixels a text inks, found by drawing it alone.
Rect ink_box(const std::string& font, double size, art::Point centre, const std::string& text) {
  const int w = 2 * static_cast<int>(DialCentre.x) + 2, h = 2 * static_cast<int>(DialCentre.y) + 2;
  art::Canvas scratch(w, h);
  scratch.text(font, size, centre, text, art::rgb(255, 255, 255));
  Rect box{double(w), double(h), 0, 0};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (scratch.at(x, y).r < 0.1) continue;
      box = {std::min(box.left, double(x)), std::min(box.top, double(y)), std::max(box.right, x + 1.0),
             std::max(box.bottom, y + 1.0)};
    }
  }
  return box;
}

std::vector<Numeral> lay_out_numbers(const std::string& font) {
  std::vector<Numeral> numerals;
  for (const Number& k : Numbers) {
    Numeral n{std::to_string(k.knots), polar(DialCentre, NumberRadius, knots_to_degrees(k.knots) + k.nudge), {}};
    n.box = ink_box(font, NumberSize, n.centre, n.text);
    numerals.push_back(n);
  }
  return numerals;
}

// The numbers must read on their own: none may touch another, a long mark's inner end, a
// window frame, a label or the M flag box. A layout that breaks this stops the generator.
void check_number_layout(const std::vector<Numeral>& numerals, const std::vector<Rect>& furniture) {
  const double mark_ends = MarkOuter - LongMark - NumberClearance;
  for (std::size_t i = 0; i < numerals.size(); ++i) {
    const Rect& b = numerals[i].box;
    for (double x : {b.left, b.right}) {
      for (double y : {b.top, b.bottom}) {
        if (std::hypot(x - DialCentre.x, y - DialCentre.y) > mark_ends) {
          throw std::runtime_error("dial number " + numerals[i].text + " touches the marks");
        }
      }
    }
    for (std::size_t j = i + 1; j < numerals.size(); ++j) {
      if (b.grown(NumberClearance).meets(numerals[j].box)) {
        throw std::runtime_error("dial numbers " + numerals[i].text + " and " + numerals[j].text + " touch");
      }
    }
    for (const Rect& f : furniture) {
      if (b.grown(NumberClearance).meets(f)) {
        throw std::runtime_error("dial number " + numerals[i].text + " touches a window or label");
      }
    }
  }
}

// One frame around a window: the face colour inside and a one-pixel outline.
void window_frame(art::Canvas& canvas, const Box& frame, art::Point shift, const FaceColours& colours) {
  canvas.fill_rect(frame.x - shift.x, frame.y - shift.y, frame.w, frame.h, colours.dial);
  canvas.frame_rect(frame.x - shift.x, frame.y - shift.y, frame.w, frame.h, 1, colours.marking);
}

void drum_window(art::Canvas& canvas, const Box& b, art::Point shift, const FaceColours& colours) {
  canvas.fill_rect(b.x - shift.x, b.y - shift.y, b.w, b.h, colours.window);
}

// The M flag's place: a small recess, shadowed along its top and left edges and catching a
// little light along the bottom and right ones.
void flag_recess(art::Canvas& canvas, const Box& f, art::Point shift, const FaceColours& colours) {
  const double x = f.x - shift.x, y = f.y - shift.y;
  canvas.fill_rect(x - 1, y - 1, f.w + 2, f.h + 2, colours.recess_light);
  canvas.fill_rect(x - 1, y - 1, f.w + 1, f.h + 1, colours.recess_shadow);
  canvas.fill_rect(x, y, f.w, f.h, colours.box);
}

}  // namespace

void draw_dial_face(art::Canvas& canvas, art::Point shift, const FaceColours& colours) {
  const art::Point centre = moved(DialCentre, shift);
  canvas.fill_circle(centre, DialRadius, colours.dial);

  for (const MarkRun& run : FineMarks) {
    for (int k = run.from; k <= run.to; k += run.step) mark(canvas, centre, k, FineMark, FineWidth, colours.marking);
  }
  for (const MarkRun& run : LongMarks) {
    for (int k = run.from; k <= run.to; k += run.step) mark(canvas, centre, k, LongMark, LongWidth, colours.marking);
  }

  const std::string number_font = art::font_path(art::SansCondensedBold);
  const std::string label_font = art::font_path(art::SansBold);
  const std::vector<Rect> furniture = {
      rect_of(MachFrame),
      rect_of(KnotsFrame),
      rect_of(ManualFlagBox).grown(1),
      ink_box(label_font, LabelSize, MachLabel, "MACH"),
      ink_box(label_font, LabelSize, KnotsLabel, "KNOTS"),
  };
  const std::vector<Numeral> numerals = lay_out_numbers(number_font);
  check_number_layout(numerals, furniture);
  for (const Numeral& n : numerals)
    canvas.text(number_font, NumberSize, moved(n.centre, shift), n.text, colours.marking);

  // The Mach window: the tenths step, the taller hundredths roll; the decimal point before them.
  window_frame(canvas, MachFrame, shift, colours);
  drum_window(canvas, MachTenthsWindow, shift, colours);
  drum_window(canvas, MachHundredthsWindow, shift, colours);
  canvas.fill_circle(moved(MachPoint, shift), 1.9, colours.marking);
  canvas.text(label_font, LabelSize, moved(MachLabel, shift), "MACH", colours.marking);

  // The knots window: hundreds and tens step, the units roll.
  window_frame(canvas, KnotsFrame, shift, colours);
  drum_window(canvas, KnotsHundredsWindow, shift, colours);
  drum_window(canvas, KnotsTensWindow, shift, colours);
  drum_window(canvas, KnotsUnitsWindow, shift, colours);
  canvas.text(label_font, LabelSize, moved(KnotsLabel, shift), "KNOTS", colours.marking);

  flag_recess(canvas, ManualFlagBox, shift, colours);
}

}  // namespace asi_art
