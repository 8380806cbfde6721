// The speed bug: the automatic target rule, the knob's steps and refusals, the modes, and the
// state a module keeps across kill and install.
#include <limits>

#include "asi_module.h"

namespace asi_test {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::pair<std::uint32_t, std::uint32_t> RefusedStep = {gauge::KeyRefusedStep, 0};

class SpeedBugRule : public AsiModule {
 protected:
  void SetUp() override {
    AsiModule::SetUp();
    start();
  }
};

struct RuleCase {
  double v, a, s;
  double expected;  // < 0: the previous target, 240, stays
};

TEST_F(SpeedBugRule, TargetFromVerticalSpeedAltitudeAndSelect) {
  constexpr double Kept = -1;
  // clang-format off
  const RuleCase cases[] = {
      // climbing
      {  300,  9999,  -5, 245}, { 2000,     0,   1, 245}, {  300, 10000,  0, 310}, {  300, 10001, -1, 309},
      { 2500, 25500,   0, 294}, { 1e9,  35000,   1, 285},
      // level
      {    0,  5000,   1, 230}, {  299, 40000,   7, 230}, { -299,     0, 0.5, 230},
      {    0, 10001,   0, 309}, {  299, 20000,   0, 300},
      {    0, 10000,   0, 240}, {  299,  5000,   0, 240}, { -299, -1000,  0, 240},
      {    0,  5000,  -1, Kept}, {  0,  30000,  -3, Kept},
      // descending
      { -300,  9999,   0, 245}, {-3000,     0,   0, 245},
      { -300,  5000,   2, 230},
      { -300, 10000,   0, 310}, { -300, 10000,   5, 310}, {-1e9, 35000, -1, 285},
      { -300,  5000,  -2, Kept},
      // no sensible reading: keep the target
      {  NaN,  5000,   0, Kept}, {    0,   NaN,   0, Kept}, {    0,  5000, NaN, Kept}, { 1000,  NaN, 0, Kept},
      // far outside the sky: the altitude rule's truncation stays defined
      {  500,  1e12,   0,    0}, {  500, -1e12,   0,  245}, { 500, 320000, 0, 0}, {500, 319001, 0, 0},
      {  500, 1e300,   0,    0}, {  500,  -1e300, 0, 245},
  };
  // clang-format on
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "V " << c.v << ", A " << c.a << ", S " << c.s);
    ASSERT_EQ(bug_after(0, 0, 0), 240.0);  // level at sea level with S 0: the known previous target
    EXPECT_EQ(bug_after(c.v, c.a, c.s), c.expected < 0 ? 240.0 : c.expected);
  }
}

TEST_F(SpeedBugRule, RuleReadsTheVariablesAsTheLastUpdateLeftThem) {
  ASSERT_EQ(bug_after(0, 0, 0), 240.0);
  host.set_real(VerticalSpeed, 1000);  // not yet looked up
  EXPECT_EQ(bug_value(), 240.0);
  update();
  EXPECT_EQ(bug_value(), 245.0);
}

TEST_F(SpeedBugRule, BothNeedlesShowTheSameValueInOneCycle) {
  host.set_real(VerticalSpeed, 1000);
  host.set_real(Altitude, 20000);
  update();
  std::vector<double> seen;
  host.on_update_elements = [&](gauge::ElementHeader*) {
    for (Element e : {SpeedBug, SpeedBugLit}) {
      auto& n = as<gauge::NeedleElement>(e);
      seen.push_back(n.value_routine(&n.source));
    }
  };
  update();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 300.0);
  EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(SpeedBugRule, KnobStepsByOneKnotInManualMode) {
  ASSERT_EQ(bug_after(0, 0, 0), 240.0);
  EXPECT_EQ(click(2), 0u);
  EXPECT_EQ(bug_after(0, 0, 0), 241.0) << "manual: the rule no longer applies";
  EXPECT_EQ(click(0), 0u);
  EXPECT_EQ(click(0), 0u);
  EXPECT_EQ(bug_after(1000, 0, 0), 239.0);
  EXPECT_TRUE(host.key_events().empty());
  EXPECT_EQ(click(1), 0u);
  EXPECT_EQ(bug_value(), 245.0) << "the push hands the bug back to the rule";
}

TEST_F(SpeedBugRule, PushKeepsTheTargetUntilTheRuleReplacesIt) {
  ASSERT_EQ(bug_after(0, 0, 0), 240.0);
  click(2);
  click(2);
  ASSERT_EQ(bug_after(0, 0, 0), 242.0);
  click(1);
  EXPECT_EQ(bug_after(0, 0, -1), 242.0) << "row 9 keeps a hand-set target in automatic mode";
  EXPECT_EQ(bug_after(0, 0, 0), 240.0);
}

// The limits read the value last shown, not the target.
TEST_F(SpeedBugRule, StepsRefusedAtTheDialEnds) {
  struct Limit {
    double v, a;   // inputs that set the bug to `start`
    double start;  // knots shown
    int area;      // the click
    double after;  // knots shown at the next update
    bool refused;
  };
  // clang-format off
  const Limit limits[] = {
      {1000, 330000,  0, 0,  0, true},   // above 320000 ft the rule gives 0
      {1000, 260000, 60, 0, 60, true},
      {1000, 259000, 61, 0, 60, false},
      {1000, 330000,  0, 2,  1, false},
      {1000, 260000, 60, 2, 61, false},
  };
  // clang-format on
  for (const Limit& l : limits) {
    SCOPED_TRACE(testing::Message() << "from " << l.start << " area " << l.area);
    click(1);
    ASSERT_EQ(bug_after(l.v, l.a, 0), l.start);
    host.clear();
    EXPECT_EQ(click(l.area), 0u);
    if (l.refused) {
      ASSERT_EQ(host.key_events().size(), 1u);
      EXPECT_EQ(host.key_events()[0], RefusedStep);
    } else {
      EXPECT_TRUE(host.key_events().empty());
    }
    EXPECT_EQ(bug_after(0, 0, 0), l.after) << "manual mode, also after a refusal";
  }
}

TEST_F(SpeedBugRule, StepsUpToFourHundredFiftyThenRefused) {
  ASSERT_EQ(bug_after(1000, 10000, 0), 310.0);  // the highest the rule gives
  for (int knots = 311; knots <= 450; ++knots) {
    click(2);
    ASSERT_EQ(bug_after(0, 0, 0), knots);
  }
  host.clear();
  click(2);
  ASSERT_EQ(host.key_events().size(), 1u);
  EXPECT_EQ(host.key_events()[0], RefusedStep);
  EXPECT_EQ(bug_after(0, 0, 0), 450.0);
  click(0);
  EXPECT_EQ(bug_after(0, 0, 0), 449.0);
  EXPECT_EQ(host.key_events().size(), 1u);
}

TEST_F(SpeedBugRule, RapidStepsBetweenUpdatesNeverWrapTheTarget) {
  click(1);
  ASSERT_EQ(bug_after(1000, 259000, 0), 61.0);
  for (int i = 0; i < 70; ++i) click(0);  // the limit reads the shown 61 all along
  EXPECT_EQ(bug_after(0, 0, 0), 0.0);
}

TEST_F(SpeedBugRule, MFlagFollowsTheMode) {
  host.named_variables["Light"] = 0;
  start();
  update();
  EXPECT_TRUE(hidden(ManualFlag));
  click(0);
  update();
  EXPECT_FALSE(hidden(ManualFlag));
  click(1);
  update();
  EXPECT_TRUE(hidden(ManualFlag));
}

TEST_F(AsiModule, FreshModuleIsAutomatic) {
  host.named_variables["Light"] = 0;
  start();
  auto& bug = as<gauge::NeedleElement>(SpeedBug);
  host.on_update_elements = [&](gauge::ElementHeader*) { EXPECT_EQ(bug.value_routine(&bug.source), 240.0); };
  update();  // V, A and S all 0 (the records start at 0)
  EXPECT_TRUE(hidden(ManualFlag));
  EXPECT_TRUE(hidden(ManualFlagLit));
}

TEST_F(AsiModule, StateSurvivesKillAndInstall) {
  start();
  ASSERT_EQ(bug_after(0, 0, 0), 240.0);
  click(2);
  click(2);
  click(2);
  header->kill();
  host.clear();
  start();
  EXPECT_EQ(bug_after(1000, 0, 0), 243.0) << "still manual, with the hand-set target";
  click(1);
  header->kill();
  start();
  EXPECT_EQ(bug_after(1000, 0, 0), 245.0) << "automatic again";
}

}  // namespace
}  // namespace asi_test
