/*
 * Checks the two steps of laying out a panel: box settles one gauge's place and size, with its own
 * 200 x 100 as the fallback, and extent turns such boxes into the panel's size.
 */
#include "draw/panel_layout.h"

#include <gtest/gtest.h>

namespace panelsim {
namespace {

TEST(PanelLayout, BoxIsWidthAndHeightOrAspectOrOwnSize) {
  struct Case {
    std::optional<int> width, height;
    PanelBox box;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {5, 7, 200, 100}},
      {100, std::nullopt, {5, 7, 100, 50}},
      {333, std::nullopt, {5, 7, 333, 167}},  // 166.5 rounds up
      {1, std::nullopt, {5, 7, 1, 1}},        // never 0 high
      {100, 300, {5, 7, 100, 300}},
  };
  for (const Case& c : cases) {
    const PanelBox b = PanelLayout::box({"g", 5, 7, c.width, c.height, ""}, 200, 100);
    EXPECT_EQ(b.x, c.box.x);
    EXPECT_EQ(b.y, c.box.y);
    EXPECT_EQ(b.width, c.box.width) << c.width.value_or(0);
    EXPECT_EQ(b.height, c.box.height) << c.width.value_or(0);
  }
}

TEST(PanelLayout, SizeIsTheFixedOneElseAroundTheBoxes) {
  PanelLayout layout;
  // Measured from 0, not from the leftmost box: the right edges are 40 and 15, the bottoms 60 and
  // 70, giving 40 x 70.
  const PanelExtent around = layout.extent({{10, 20, 30, 40}, {-5, 0, 20, 70}});
  EXPECT_EQ(around.width, 40);
  EXPECT_EQ(around.height, 70);
  EXPECT_EQ(layout.extent({}).width, 1);
  // Once set, the size wins even over a box 3000 wide.
  layout.size = PanelExtent{536, 356};
  const PanelExtent fixed = layout.extent({{10, 20, 3000, 40}});
  EXPECT_EQ(fixed.width, 536);
  EXPECT_EQ(fixed.height, 356);
}

}  // namespace
}  // namespace panelsim
