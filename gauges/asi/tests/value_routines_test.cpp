// The pointers' clamps and the drums' digits, for ordinary values and for values no sensor
// should give (NaN, infinities, huge and negative).
#include <cmath>
#include <limits>

#include "asi_module.h"

namespace asi_test {
namespace {

// Ordered comparisons with NaN are all false, so a clamp made only of < and > would let it
// through; it needs rows of its own.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Case {
  double input;
  double expected;
};

class ValueRoutines : public AsiModule {
 protected:
  // An expected value must be a number: NaN never equals itself, so EXPECT_EQ could not match it.
  void expect_needle(Element e, std::initializer_list<Case> cases) {
    for (const Case& c : cases)
      EXPECT_EQ(needle_value(e, c.input), c.expected) << "element " << e << ", input " << c.input;
  }
};

// Inputs step across both ends of the range: 59.9 is raised to 60, 60.5 passes unchanged, 450.1 is
// cut to 450.
TEST_F(ValueRoutines, AirspeedPointerStaysOnTheDial) {
  for (Element e : {AirspeedNeedle, AirspeedNeedleLit}) {
    expect_needle(e, {{0, 60},
                      {59.9, 60},
                      {60, 60},
                      {60.5, 60.5},
                      {250, 250},
                      {450, 450},
                      {450.1, 450},
                      {1e300, 450},
                      {-5, 60},
                      {-1e300, 60},
                      {NaN, 60},
                      {Inf, 450},
                      {-Inf, 60}});
  }
}

TEST_F(ValueRoutines, MaxSpeedPointerCountsOneHundredTwentyEighthsOfAKnot) {
  for (Element e : {MaxSpeedNeedle, MaxSpeedNeedleLit}) {
    // 7679 is one count below 60 * 128 = 7680, just under 60 knots, so it is raised to 60.
    expect_needle(e, {{350 * 128.0, 350},
                      {0, 60},
                      {60 * 128.0, 60},
                      {450 * 128.0, 450},
                      {451 * 128.0, 450},
                      {7679, 60},
                      {NaN, 60},
                      {Inf, 450},
                      {-Inf, 60},
                      {1e308, 450}});
  }
}

TEST_F(ValueRoutines, KnotsDrums) {
  struct Row {
    double knots, hundreds, tens, units;
  };
  // Below 45.5 the drums hold at 45.5, so 30 gives tens 4 and units 5.5. Past 999 the hundreds
  // stay at 9 while the tens go on: 1234 gives 9, 3, 4.
  const Row rows[] = {
      {250.0, 2, 5, 0.0},
      {99.99, 0, 9, 9.9},
      {30, 0, 4, 5.5},
      {45, 0, 4, 5.5},
      {45.5, 0, 4, 5.5},
      {1234, 9, 3, 4},
      {123.7, 1, 2, 3.7},
      {0, 0, 4, 5.5},
      {-20, 0, 4, 5.5},
      {999.95, 9, 9, 9.9},
      {230, 2, 3, 0},
      {240, 2, 4, 0},
      {120, 1, 2, 0},
      {140, 1, 4, 0},
      {450, 4, 5, 0},
      {NaN, 0, 0, 5.5},
      {Inf, 9, 9, 9.9},
      {-Inf, 0, 4, 5.5},
      {1e300, 9, 9, 9.9},
      // Beyond 32-bit whole knots the tens still follow knots / 100 until that saturates.
      {5e9, 9, 0, 9.9},
      {1e10 + 70, 9, 7, 9.9},
      {4.5e11, 9, 9, 9.9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.knots);
    EXPECT_EQ(drum_value(KnotsHundreds, r.knots), r.hundreds);
    EXPECT_EQ(drum_value(KnotsTens, r.knots), r.tens);
    // 123.7 has no exact binary form, so its units digit 3.7 needs a tolerance; the whole digits
    // compare exactly.
    EXPECT_NEAR(drum_value(KnotsUnits, r.knots), r.units, 1e-9);
    EXPECT_EQ(drum_value(KnotsHundredsLit, r.knots), r.hundreds);
    EXPECT_EQ(drum_value(KnotsTensLit, r.knots), r.tens);
  }
}

// The tens digit of every whole speed on the dial and beyond, and just under each.
TEST_F(ValueRoutines, KnotsTensOfEveryWholeSpeed) {
  // Starts just above the 45.5 floor; further down, a speed just under 40 would show tens 4 where
  // the formula gives 3.
  for (int k = 46; k < 1000; ++k) {
    ASSERT_EQ(drum_value(KnotsTens, k), (k / 10) % 10) << k << " knots";
    // Catches rounding up: the double just below 100 must still give tens 9, from (99 / 10) % 10.
    ASSERT_EQ(drum_value(KnotsTens, std::nextafter(k, 0.0)), ((k - 1) / 10) % 10) << "just under " << k << " knots";
  }
}

TEST_F(ValueRoutines, MachDrums) {
  struct Row {
    double x, tenths, hundredths;
  };
  // One tenth is 2048 counts: 16896 / 2048 = 8.25 gives 8 and 2.5. At 20480 the quotient is 10, so
  // the tenths stay at 9 while the hundredths return to 0.
  const Row rows[] = {
      {16896, 8, 2.5}, {20480, 9, 0.0}, {8192, 4, 0.0},  {8191, 3, 9.9},        {0.82 * 20480, 8, 2.0},
      {-1, 0, 0},      {-20480, 0, 0},  {0, 0, 0},       {2048 * 9.95, 9, 9.5}, {NaN, 0, 0},
      {Inf, 9, 9.9},   {-Inf, 0, 0},    {1e300, 9, 9.9}, {5e9, 9, 9.9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    EXPECT_EQ(drum_value(MachTenths, r.x), r.tenths);
    EXPECT_NEAR(drum_value(MachHundredths, r.x), r.hundredths, 1e-9);
    EXPECT_EQ(drum_value(MachTenthsLit, r.x), r.tenths);
    EXPECT_NEAR(drum_value(MachHundredthsLit, r.x), r.hundredths, 1e-9);
  }
}

}  // namespace
}  // namespace asi_test
