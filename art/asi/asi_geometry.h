// Where things stand on the airspeed indicator, in pixels of the day dial (272 x 270): the
// dial centre, the scale the needles follow, and the windows and boxes the elements fill.
#pragma once

#include <cmath>
#include <numbers>

#include "canvas.h"

namespace asi_art {

inline constexpr art::Point DialCentre = {137.5, 134.5};  // centre of pixel 137, 134
inline constexpr double DialRadius = 123.5;               // the lit face ends at x 260
inline constexpr double MarkOuter = 119.0;

struct ScaleEntry {
  double knots;
  int x, y;  // the point of the dial the needle points at
};
// The needles' scale table: directions are read from these points, and the host turns a needle
// to an airspeed between two entries by the share of the angle between them.
inline constexpr ScaleEntry Scale[] = {
    {60, 137, 9},    {80, 200, 28},  {100, 244, 73}, {120, 259, 134}, {140, 243, 193}, {160, 201, 239}, {180, 166, 254},
    {200, 129, 257}, {250, 43, 216}, {300, 16, 166}, {350, 14, 107},  {400, 39, 55},   {450, 84, 21},
};

// Degrees clockwise from straight up, counted on past 360 so the table rises.
inline double entry_degrees(const ScaleEntry& e) {
  double d = std::atan2(e.x - 137.0, 134.0 - e.y) * 180.0 / std::numbers::pi;
  if (d < -1e-9) d += 360.0;
  return d;
}

inline double knots_to_degrees(double knots) {
  constexpr int n = sizeof Scale / sizeof Scale[0];
  if (knots <= Scale[0].knots) return entry_degrees(Scale[0]);
  for (int i = 1; i < n; ++i) {
    if (knots <= Scale[i].knots) {
      const double a = entry_degrees(Scale[i - 1]), b = entry_degrees(Scale[i]);
      return a + (b - a) * (knots - Scale[i - 1].knots) / (Scale[i].knots - Scale[i - 1].knots);
    }
  }
  return entry_degrees(Scale[n - 1]);
}

// The point at `radius` from `centre` in the direction `degrees` (clockwise from up).
inline art::Point polar(art::Point centre, double radius, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {centre.x + radius * std::sin(r), centre.y - radius * std::cos(r)};
}

// Drum windows (mask sizes at the element positions) and the boxes of the cover and M flag.
struct Box {
  int x, y, w, h;
};
inline constexpr Box MachTenthsWindow = {112, 73, 25, 28};
inline constexpr Box MachHundredthsWindow = {138, 63, 24, 46};
inline constexpr Box KnotsHundredsWindow = {96, 166, 25, 28};
inline constexpr Box KnotsTensWindow = {122, 166, 25, 28};
inline constexpr Box KnotsUnitsWindow = {148, 156, 24, 46};
// Each window has one frame around all its drums; the Mach frame reaches left far enough to
// hold the decimal point printed before the tenths.
inline constexpr Box MachFrame = {103, 62, 60, 48};
inline constexpr Box KnotsFrame = {95, 155, 78, 48};
inline constexpr Box MachCoverBox = {112, 73, 50, 36};
inline constexpr Box ManualFlagBox = {101, 16, 21, 30};
inline constexpr art::Point KnobCentre = {32.0, 244.0};
inline constexpr double KnobRadius = 20.0;

// The lit face is drawn over the day dial at this offset.
inline constexpr int LitFaceX = 11;
inline constexpr int LitFaceY = 8;

}  // namespace asi_art
