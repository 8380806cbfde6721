#include "core/needle_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace panelsim;
using gauge::ScalePoint;

TEST(NeedleMotion, DirectionsAreClockwiseFromUp) {
  struct {
    gauge::PixelPoint to;
    double degrees;
  } const cases[] = {{{0, -10}, 0}, {{10, 0}, 90}, {{0, 10}, 180}, {{-10, 0}, 270}, {{10, -10}, 45}};
  for (const auto& c : cases) EXPECT_NEAR(direction_to({0, 0}, c.to), c.degrees, 1e-9) << c.to.x << "," << c.to.y;
}

// A dial sweeping 300 degrees clockwise from the bottom left, through straight up.
const ScalePoint dial[] = {
    {{-10, 10}, 0.0, {}},   // 225
    {{0, -10}, 50.0, {}},   // 360 (0)
    {{10, 10}, 100.0, {}},  // 135 after the wrap: 495
};

TEST(NeedleMotion, ScaleInterpolatesBetweenNeighboursAlongTheDial) {
  const NeedleScale scale({0, 0}, dial, 3);
  struct {
    double value, degrees;
  } const cases[] = {{-5, 225},   {0, 225},   {25, 292.5}, {50, 360},
                     {75, 427.5}, {100, 495}, {1e9, 495},  {std::numeric_limits<double>::quiet_NaN(), 225}};
  for (const auto& c : cases) EXPECT_NEAR(scale.direction_for(c.value), c.degrees, 1e-9) << c.value;
}

// The scale starts its search where the last value fell: any order of values gives what a
// fresh scale gives, to the bit.
TEST(NeedleMotion, ScaleGivesTheSameDirectionWhateverCameBefore) {
  const ScalePoint uneven[] = {{{-10, 10}, 0.0, {}}, {{-10, 0}, 10.0, {}},   {{-10, -10}, 30.0, {}},
                               {{0, -10}, 60.0, {}}, {{10, -10}, 100.0, {}}, {{10, 10}, 150.0, {}}};
  const NeedleScale scale({0, 0}, uneven, 6);
  const double values[] = {5, 6, 10, 10, 29.9, 30, 149, 0.1, 75, -1, 60, 59.99, 200, 12, 99.5, 100, 0};
  for (double v : values) {
    const NeedleScale fresh({0, 0}, uneven, 6);
    EXPECT_EQ(scale.direction_for(v), fresh.direction_for(v)) << v;
  }
}

TEST(NeedleMotion, TurnsAtMostTheLimit) {
  EXPECT_DOUBLE_EQ(turn_toward(0, 100, 7), 7);
  EXPECT_DOUBLE_EQ(turn_toward(100, 0, 7), 93);
  EXPECT_DOUBLE_EQ(turn_toward(10, 13, 7), 13);
  // Along the dial, not the short way through its dead zone.
  EXPECT_DOUBLE_EQ(turn_toward(225, 495, 10), 235);
}

TEST(NeedleMotion, NormalisesIntoOneTurn) {
  EXPECT_DOUBLE_EQ(normalised_degrees(495), 135);
  EXPECT_DOUBLE_EQ(normalised_degrees(-90), 270);
  EXPECT_DOUBLE_EQ(normalised_degrees(360), 0);
}

}  // namespace
