// The placeholder of a gauge that is not there: inside its box only, outlined on every edge, the
// ground still showing through the hatching, and its label in letters no smaller than legible.
#include "draw/placeholder.h"

#include <gtest/gtest.h>

namespace panelsim {
namespace {

constexpr Rgba Ground = rgba(90, 120, 150);
constexpr int LegibleCell = 9;  // the smallest letters readable at 1x

// Rows (counted from the box's top) holding near-white label ink.
int inked_rows(const RgbaImage& image, const TextBox& box) {
  int rows = 0;
  for (int y = std::max(0, box.y); y < std::min(image.height, box.y + box.height); ++y) {
    bool ink = false;
    for (int x = std::max(0, box.x); x < std::min(image.width, box.x + box.width); ++x) {
      const Rgba p = image.at(x, y);
      ink = ink || (red_of(p) > 200 && green_of(p) > 200 && blue_of(p) > 200);
    }
    rows += ink;
  }
  return rows;
}

TEST(Placeholder, StaysInItsBoxOutlinedWithTheGroundShowingAndALegibleLabel) {
  struct Case {
    TextBox box;
    const char* label;
    int lines;  // of label text, at least LegibleCell high each (0: no room for one)
  };
  const Case cases[] = {
      {{10, 10, 170, 170}, "B727!Attitude", 1},
      {{10, 10, 72, 72}, "Fuel Panel!Fuel Flow", 2},  // broken into lines to fit the width
      {{5, 20, 60, 140}, "B727!Gear Lever", 2},
      {{-30, 150, 100, 40}, "SDK!Clock", 1},  // partly off the picture: clipped
      {{0, 0, 1, 1}, "Sound!Sound", 0},       // a 1 x 1 sound gauge: the outline alone
  };
  for (const Case& c : cases) {
    RgbaImage image(200, 200, Ground), other(200, 200, rgba(200, 60, 40));
    TextRenderer text;
    draw_placeholder(image, c.box, c.label, text);
    draw_placeholder(other, c.box, c.label, text);
    long outside = 0, shown = 0, inside = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const bool in = x >= c.box.x && y >= c.box.y && x < c.box.x + c.box.width && y < c.box.y + c.box.height;
        const Rgba p = image.at(x, y);
        if (!in) outside += p != Ground;
        if (in) {
          ++inside;
          shown += p != other.at(x, y);  // what lies under it shows through
        }
      }
    }
    EXPECT_EQ(outside, 0) << c.label;
    if (c.box.x >= 0) {
      EXPECT_EQ(image.at(c.box.x, c.box.y + c.box.height - 1), PlaceholderOutline) << c.label;
    }
    EXPECT_EQ(image.at(c.box.x + c.box.width - 1, c.box.y), PlaceholderOutline) << c.label;
    if (c.lines == 0) continue;
    EXPECT_GT(shown, inside / 2) << c.label << ": the ground shows through";
    EXPECT_GE(inked_rows(image, c.box), c.lines * LegibleCell * 6 / 10) << c.label;
  }
}

}  // namespace
}  // namespace panelsim
