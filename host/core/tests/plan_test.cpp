/*
 * Feeds plan texts to read_plan and checks the Plan that comes back, the text write_plan makes of
 * it, or the PlanError it throws. The accepted texts are already laid out the way write_plan lays
 * them out, so comparing its output with the input checks both directions at once. The refused
 * texts sit in one table, each with the start of the message expected for it.
 */
#include "core/plan.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace panelsim;

Plan parse(const std::string& text) {
  std::istringstream in(text);
  return read_plan(in, "p.plan");
}

const char* const Sample =
    "panelsim-plan 1\n"
    "gauge nav1 muor_radio_nav1 10 20\n"
    "hold-delay 18\n"
    "set 24 4224\n"
    "set 61 0.30000000000000004\n"
    "named Light 1\n"
    "fail 1 on\n"
    "brightness 0.5\n"
    "press nav1 80 110\n"
    "update 3\n"
    "release\n"
    "reload nav1\n"
    "remove nav1\n"
    "frame after_swap\n"
    "update 2\n";

TEST(Plan, ReadsAndWritesBackTheSameText) {
  const Plan plan = parse(Sample);
  EXPECT_EQ(write_plan(plan), Sample);
  // The two update steps, 3 and 2, are added up, though other steps stand between them.
  EXPECT_EQ(plan.total_updates(), 5);
  ASSERT_EQ(plan.gauges.size(), 1u);
  EXPECT_EQ(plan.gauges[0].x, 10);
  EXPECT_EQ(plan.hold_delay, 18);
  // The gauge and hold-delay lines fill fields of their own, so step 0 is the set of 24 and step 1
  // the set of 61. The comparison is exact: 0.1 + 0.2 is the double that 0.30000000000000004
  // stands for, and rounding on reading would fail here.
  EXPECT_EQ(std::get<SetStep>(plan.steps[1]).value, 0.1 + 0.2);
}

TEST(Plan, AModulePathMayHoldSpaces) {
  // The double space must survive, so the path cannot be rejoined from its words. The last two
  // fields are the position, which leaves "nav 1.gau" whole in the path.
  const std::string text = "panelsim-plan 1\ngauge nav1 /home/pilot/my  gauges/nav 1.gau -3 20\nupdate 1\n";
  const Plan plan = parse(text);
  ASSERT_EQ(plan.gauges.size(), 1u);
  EXPECT_EQ(plan.gauges[0].module, "/home/pilot/my  gauges/nav 1.gau");
  EXPECT_EQ(plan.gauges[0].x, -3);
  EXPECT_EQ(plan.gauges[0].y, 20);
  EXPECT_EQ(write_plan(plan), text);
}

TEST(Plan, APickNamesTheModulesGaugeWithSpacesKept) {
  // The pick stands right after its gauge, where write_plan puts it back; gauge b has none, so its
  // name stays empty and no pick line is written.
  const std::string text =
      "panelsim-plan 1\ngauge a Fuel Panel 0 0\npick a Fuel  Flow\ngauge b Fuel Panel 10 0\nupdate 1\n";
  const Plan plan = parse(text);
  ASSERT_EQ(plan.gauges.size(), 2u);
  EXPECT_EQ(plan.gauges[0].gauge, "Fuel  Flow");
  EXPECT_EQ(plan.gauges[1].gauge, "");
  EXPECT_EQ(write_plan(plan), text);
}

TEST(Plan, BadLinesGiveFileLineAndWhat) {
  struct {
    const char* text;
    const char* error;
  } const cases[] = {
      {"", "p.plan:1: not a plan: empty"},
      {"hello\n", "p.plan:1: not a plan"},
      {"panelsim-plan 1\n", "p.plan:1: the plan places no gauge"},
      {"panelsim-plan 1\ngauge a m 0 0\nupdate zero\n", "p.plan:3: bad update count 'zero'"},
      {"panelsim-plan 1\ngauge a m 0 0\n\nset 61\n", "p.plan:4: missing value"},
      {"panelsim-plan 1\ngauge a m 0 0\nfail 1 maybe\n", "p.plan:3: failure state 'maybe' is not on or off"},
      {"panelsim-plan 1\ngauge a m 0 0\npress b 1 1\n", "p.plan:3: press on unknown gauge b; the gauges are a"},
      {"panelsim-plan 1\ngauge a m 0 0\nreload b\n", "p.plan:3: reload of unknown gauge b; the gauges are a"},
      {"panelsim-plan 1\ngauge a m 0 0\nreload\n", "p.plan:3: missing gauge name"},
      {"panelsim-plan 1\ngauge a m 0 0\nremove c\n", "p.plan:3: remove of unknown gauge c; the gauges are a"},
      {"panelsim-plan 1\ngauge a m 0 0\njump 3\n", "p.plan:3: unknown step 'jump'"},
      {"panelsim-plan 1\ngauge a m 0 0\npick b g\n", "p.plan:3: pick of unknown gauge b; the gauges are a"},
      {"panelsim-plan 1\ngauge a m 0 0\npick a\n", "p.plan:3: missing the module's gauge name"},
      {"panelsim-plan 1\ngauge a m 0 0\npick a g\npick a h\n", "p.plan:4: gauge a picked twice"},
      {"panelsim-plan 1\ngauge a m 0 0\nrelease now\n", "p.plan:3: unexpected 'now'"},
      {"panelsim-plan 1\ngauge a m 0 0\nhold-delay 0\n", "p.plan:3: bad hold delay '0'"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.text);
      // ADD_FAILURE does not leave the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const PlanError& e) {
      // rfind from position 0 matches only at the start, so a message may go on after the expected
      // part.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

}  // namespace
