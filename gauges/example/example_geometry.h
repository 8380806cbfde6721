// Where things are on the dial, shared by the gauge's records and its bitmap generator (art/),
// so the marks drawn on the face and the points the needle turns to cannot drift apart.
// Pixels of the dial bitmap, origin top-left, y downwards.
#pragma once

namespace example_geometry {

inline constexpr int DialWidth = 160;
inline constexpr int DialHeight = 160;
inline constexpr int CentreX = 80;  // the needle turns about the dial's centre
inline constexpr int CentreY = 80;

// The needle bitmap: a bar along row PivotY from its tail to its tip at the last column.
inline constexpr int NeedleWidth = 64;
inline constexpr int NeedleHeight = 7;
inline constexpr int NeedlePivotX = 8;  // 8 pixels of tail behind the centre
inline constexpr int NeedlePivotY = 3;

// The scale: the needle points from the centre toward (x, y) when it shows `feet_per_minute`.
// 0 at nine o'clock, climbs clockwise above it, descents below; the steps widen toward 6000.
struct ScaleMark {
  double feet_per_minute;
  int x, y;
  const char* label;  // drawn beside the mark; "" for none
};
inline constexpr ScaleMark Scale[] = {
    {-6000, 140, 96, "6"}, {-4000, 116, 131, "4"}, {-2000, 64, 140, "2"}, {-1000, 33, 120, "1"},
    {-500, 22, 101, ""},   {0, 18, 80, "0"},       {500, 22, 59, ""},     {1000, 33, 40, "1"},
    {2000, 64, 20, "2"},   {4000, 116, 29, "4"},   {6000, 140, 64, "6"},
};
inline constexpr double FullScale = 6000;

// The TEST button in the lower right corner, outside the dial's rim.
inline constexpr int ButtonX = 132;
inline constexpr int ButtonY = 132;
inline constexpr int ButtonSize = 24;

}  // namespace example_geometry
