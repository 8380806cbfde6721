/*
 * Checks gauge::truncate_to_u32 with a table of edge inputs, where NaN and values from -1 down
 * give 0 and values from 4294967296 up give 0xFFFFFFFF, and with a sweep against the plain cast.
 */
#include "truncate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct Case {
  double input;
  std::uint32_t expected;
};

TEST(TruncateToU32, DefinedForEveryInput) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.999, 0},
      {123.7, 123},
      {-0.5, 0},  // in range: the plain conversion gives 0
      {4294967295.9, 4294967295u},
      {-1.0, 0},
      {-1e300, 0},
      {-inf, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {4294967296.0, 0xFFFFFFFFu},
      {1e300, 0xFFFFFFFFu},
      {inf, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(gauge::truncate_to_u32(c.input), c.expected) << c.input;
}

TEST(TruncateToU32, MatchesThePlainConversionInRange) {
  // Starts above -1, because the plain cast is undefined once the truncated value does not fit.
  for (double x = -0.99; x < 5000.0; x += 0.37) {
    EXPECT_EQ(gauge::truncate_to_u32(x), static_cast<std::uint32_t>(x)) << x;
  }
}

}  // namespace
