// Values by a variable's name, in its unit: what the host holds for them, what it shows back,
// and the one line for a value outside its range or between its steps.
#include "core/variable_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace panelsim;

const gauge::HostVariable& named(const char* name) { return *gauge::find_host_variable(std::string_view(name)); }

TEST(VariableValues, ByNameInTheUnitTheHostValueAndBack) {
  const struct {
    const char* name;
    double typed;
    double host;
  } cases[] = {
      {"mach", 0.6, 12288},          // exactly: the drums show .60
      {"mach", 0.825, 16896},        // tenths 8, hundredths rolling at 2.5
      {"mach", 0.4, 8192},           // the cover's edge
      {"max_airspeed", 350, 44800},  // 1/128 kt
      {"airspeed", 250.5, 250.5},
      {"nav1_active", 110.30, 0x1030},
      {"nav2_active", 117.95, 0x1795},
      {"nav1_active", 108.00, 0x0800},
      {"marker", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.typed));
    const gauge::HostVariable& v = named(c.name);
    EXPECT_EQ(unit_value_problem(v, c.typed), std::nullopt);
    EXPECT_EQ(host_value(v, c.typed), c.host);
    EXPECT_EQ(unit_value(v, c.host), c.typed);
  }
  EXPECT_EQ(format_unit_value(named("nav1_active"), unit_value(named("nav1_active"), 0x1030)), "110.30");
  EXPECT_EQ(format_unit_value(named("mach"), unit_value(named("mach"), 12288)), "0.6");
}

TEST(VariableValues, OutOfRangeOrBetweenStepsIsOneLineWithTheRange) {
  const struct {
    const char* name;
    double typed;
    const char* refusal;
  } cases[] = {
      {"nav1_active", 99.99, "nav1_active takes 108.00 to 117.95 MHz in steps of 0.05, not 99.99"},
      {"nav1_active", 118, "nav1_active takes 108.00 to 117.95 MHz in steps of 0.05, not 118.00"},
      {"nav1_active", 110.33, "nav1_active takes 108.00 to 117.95 MHz in steps of 0.05, not 110.33"},
      {"marker", 7, "marker takes 0 to 3 in steps of 1, not 7"},
      {"marker", 1.5, "marker takes 0 to 3 in steps of 1, not 1.5"},
      {"mach", 6, "mach takes 0 to 2 Mach, not 6"},
      {"mach", -0.1, "mach takes 0 to 2 Mach, not -0.1"},
      {"airspeed", NAN, "airspeed takes 0 to 1000 kt, not nan"},
      {"yaw_damper", 0.5, "yaw_damper takes 0 to 1 in steps of 1, not 0.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unit_value_problem(named(c.name), c.typed).value_or("taken"), c.refusal) << c.name << " " << c.typed;
  }
}

// Every step of a stepped variable is taken, so a slider's every position is a value by name.
TEST(VariableValues, EveryStepOfAStepRangeIsTaken) {
  for (const gauge::HostVariable& v : gauge::HostVariables) {
    SCOPED_TRACE(v.name);
    EXPECT_LT(v.low, v.high);
    EXPECT_GT(v.step, 0);
    if (!v.on_step) continue;
    const long steps = std::lround((v.high - v.low) / v.step);
    for (long i = 0; i <= steps; ++i)
      EXPECT_EQ(unit_value_problem(v, v.low + static_cast<double>(i) * v.step), std::nullopt) << i;
  }
}

}  // namespace
