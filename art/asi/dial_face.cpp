#include "dial_face.h"

#include <cmath>
#include <numbers>
#include <string>

#include "asi_geometry.h"

namespace asi_art {
namespace {

constexpr double FineMark = 7.0;
constexpr double LongMark = 14.0;
constexpr double FineWidth = 1.2;
constexpr double LongWidth = 2.4;
constexpr double NumberGap = 3.0;  // between the long marks' inner ends and a number's box
constexpr double NumberSize = 14.5;

struct MarkRun {
  int from, to, step;  // knots
};
// Fine marks, and the longer marks over them.
constexpr MarkRun FineMarks[] = {{60, 100, 5}, {100, 160, 2}, {160, 250, 5}, {250, 450, 10}};
constexpr MarkRun LongMarks[] = {{60, 200, 10}, {225, 225, 25}, {250, 450, 50}};
constexpr int Numbers[] = {60, 80, 100, 120, 140, 160, 180, 200, 250, 300, 350, 400};

art::Point moved(art::Point p, art::Point shift) { return {p.x - shift.x, p.y - shift.y}; }

void mark(art::Canvas& canvas, art::Point centre, double knots, double length, double width, art::Rgb colour) {
  const double d = knots_to_degrees(knots);
  canvas.line(polar(centre, MarkOuter - length + width / 2, d), polar(centre, MarkOuter - width / 2, d), width, colour);
}

// A one-pixel outline just outside a window.
void outline(art::Canvas& canvas, const Box& b, art::Point shift, art::Rgb colour) {
  canvas.frame_rect(b.x - 1 - shift.x, b.y - 1 - shift.y, b.w + 2, b.h + 2, 1, colour);
}

void window(art::Canvas& canvas, const Box& b, art::Point shift, art::Rgb colour) {
  canvas.fill_rect(b.x - shift.x, b.y - shift.y, b.w, b.h, art::rgb(0, 0, 0));
  outline(canvas, b, shift, colour);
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
  // Each number stands inside its long mark, its box just clear of the mark's inner end.
  const std::string font = art::font_path(art::SansCondensedBold);
  for (int k : Numbers) {
    const std::string text = std::to_string(k);
    const art::Point extent = canvas.text_extent(font, NumberSize, text);
    const double d = knots_to_degrees(k), r = d * std::numbers::pi / 180.0;
    const double reach = extent.x / 2 * std::abs(std::sin(r)) + extent.y / 2 * std::abs(std::cos(r));
    canvas.text(font, NumberSize, polar(centre, MarkOuter - LongMark - NumberGap - reach, d), text, colours.marking);
  }

  // The Mach window: tenths and the taller rolling hundredths, the decimal point before them.
  window(canvas, MachTenthsWindow, shift, colours.marking);
  window(canvas, MachHundredthsWindow, shift, colours.marking);
  canvas.fill_circle({MachTenthsWindow.x - 5.0 - shift.x, MachTenthsWindow.y + 24.5 - shift.y}, 1.9, colours.marking);
  canvas.text(art::font_path(art::SansBold), 10, {137.0 - shift.x, 118.0 - shift.y}, "MACH", colours.marking);

  // The knots window: hundreds and tens step, the units roll.
  window(canvas, KnotsHundredsWindow, shift, colours.marking);
  window(canvas, KnotsTensWindow, shift, colours.marking);
  window(canvas, KnotsUnitsWindow, shift, colours.marking);
  canvas.text(art::font_path(art::SansBold), 10, {122.0 - shift.x, 202.0 - shift.y}, "KNOTS", colours.marking);

  // The box the M flag fills.
  const Box& f = ManualFlagBox;
  canvas.fill_rect(f.x - shift.x, f.y - shift.y, f.w, f.h, colours.box);
  outline(canvas, f, shift, colours.marking);
}

}  // namespace asi_art
