/*
 * Checks which row of a digit strip lands at the top of its window for a given value, and after
 * how many rows the strip repeats. Digits lie 32 rows apart, so value v starts at row 2 + 32 * v;
 * a stepping drum stops at the ends of its range, while a rolling one wraps.
 */
#include "draw/drum_travel.h"

#include <gtest/gtest.h>

namespace panelsim {
namespace {

// The other fields are zero, so the range starts at y_min 0 unless a test sets it.
MovingImageDescription drum(double y_max) {
  MovingImageDescription d{};
  d.y_max = y_max;
  return d;
}

TEST(PlaceStrip, AirspeedDrumsCentreEachDigit) {
  const struct {
    const char* name;
    int strip_height, window_height;
    double y_max, value, top_row;
  } cases[] = {
      {"stepping 0", 320, 28, 9, 0, 2},
      {"stepping 9", 320, 28, 9, 9, 290},
      {"stepping past 9", 320, 28, 9, 12, 290},
      {"stepping below 0", 320, 28, 9, -1, 2},
      {"rolling 0", 338, 46, 10, 0, 2},
      {"rolling 3.7", 338, 46, 10, 3.7, 2 + 32 * 3.7},
      {"rolling 9.9", 338, 46, 10, 9.9, 2 + 32 * 9.9},
      {"rolling 10 is 0 again", 338, 46, 10, 10, 2},
  };
  // Rolling 10 would be row 2 + 320 = 322; less the period of 320 it is row 2 again.
  for (const auto& c : cases) {
    const StripPlacement p = place_strip(25, c.strip_height, 25, c.window_height, drum(c.y_max), 0, c.value);
    EXPECT_NEAR(p.offset_y, c.top_row, 1e-9) << c.name;
    EXPECT_EQ(p.period, 320) << c.name;
    EXPECT_EQ(p.offset_x, 0) << c.name;
  }
}

TEST(PlaceStrip, ReversedRangeRunsTheOtherWay) {
  MovingImageDescription d = drum(0);
  d.y_min = 9;
  EXPECT_NEAR(place_strip(25, 320, 25, 28, d, 0, 9).offset_y, 2, 1e-9);
  EXPECT_NEAR(place_strip(25, 320, 25, 28, d, 0, 0).offset_y, 290, 1e-9);
}

TEST(PlaceStrip, StripNoTallerThanItsWindowStandsStill) {
  // Value 5 lies inside the range, so the zero offset comes from the strip's height and not from a
  // limit.
  const StripPlacement p = place_strip(25, 28, 25, 28, drum(9), 0, 5);
  EXPECT_EQ(p.offset_y, 0);
  EXPECT_EQ(p.period, 0);
}

}  // namespace
}  // namespace panelsim
