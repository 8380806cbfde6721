// Where things sit on the annunciator, in pixels of the 75 x 136 face. The marker image is
// drawn at (4, 9), so a lens centre on the face is the disc centre in the marker image
// shifted by that offset; the YD OFF legend is drawn at (40, 52).
#pragma once

#include "canvas.h"

namespace omi_art {

inline constexpr int FaceWidth = 75, FaceHeight = 136;
inline constexpr int MarkerWidth = 27, MarkerHeight = 93;
inline constexpr int LegendWidth = 33, LegendHeight = 69;

inline constexpr art::Point MarkerOrigin = {4, 9};
inline constexpr art::Point LegendOrigin = {40, 52};

// A lit disc fills 27 x 27 pixels: rows 0-26 (inner), 34-60 (middle), 66-92 (outer).
inline constexpr double LensRadius = 13.5;
inline constexpr int InnerTop = 0, MiddleTop = 34, OuterTop = 66;
inline constexpr art::Point disc_centre(int top) { return {LensRadius, top + LensRadius}; }
inline constexpr art::Point lens_centre(int top) {
  return {MarkerOrigin.x + LensRadius, MarkerOrigin.y + top + LensRadius};
}

// The legend's two halves, with one row between them where the housing's split bar shows.
inline constexpr int LegendHalfHeight = 34;
inline constexpr int LegendSplitRow = 34;

// The lamp strip down the left side and the YD OFF housing to its right.
inline constexpr double StripWidth = 35;
inline constexpr double HousingLeft = 37, HousingTop = 48, HousingRight = 75, HousingBottom = 125;

}  // namespace omi_art
