/*
 * Checks the lookup of host variables by name, the suggestion for a mistyped name and the text
 * that describes a token.
 */
#include "core/variable_names.h"

#include <gtest/gtest.h>

namespace {

using namespace panelsim;

TEST(VariableNames, ByNameInAnyCase) {
  const struct {
    const char* name;
    std::uint32_t token;  // 0: none
  } cases[] = {{"airspeed", 61}, {"MACH", 64}, {"Nav2_Active", 27}, {"marker", 354},
               {"light", 0},     {"", 0},      {"airspeed ", 0}};
  for (const auto& c : cases) {
    const gauge::HostVariable* v = host_variable_named(c.name);
    EXPECT_EQ(v != nullptr ? v->token : 0u, c.token) << '"' << c.name << '"';
  }
}

TEST(VariableNames, NearestNameForASlip) {
  const struct {
    const char* typed;
    const char* suggested;
  } cases[] = {
      {"airsped", "airspeed"},        {"air", "airspeed"}, {"nav1active", "nav1_active"},
      {"nav3_active", "nav1_active"}, {"lihgt", "Light"},  {"alt", "altitude"},
      {"markers", "marker"},          {"throttle", ""},    {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_variable_name(c.typed), c.suggested) << c.typed;
}

TEST(VariableNames, DescribesATokenForPeople) {
  EXPECT_EQ(describe_token(61), "61 (airspeed: indicated airspeed, kt)");
  // By name the unit; by token the host's own value, said where it differs.
  EXPECT_EQ(describe_token(64), "64 (mach: Mach number, Mach; by token 20480 per Mach)");
  EXPECT_EQ(describe_token(63), "63 (max_airspeed: maximum allowed airspeed, kt; by token 128 per kt)");
  EXPECT_EQ(describe_token(27), "27 (nav2_active: NAV 2 active frequency, MHz; by token a BCD code)");
  // A token without a known name is given as its bare number.
  EXPECT_EQ(describe_token(62), "62");
}

}  // namespace
