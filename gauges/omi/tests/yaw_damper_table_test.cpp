// The YD OFF lamp and the key event from airspeed and yaw damper state: one table, checked on
// the pure rule and through the loaded module's update routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "omi_fixture.h"
#include "yaw_damper_rule.h"

namespace {

using gauge_test::Op;
using omi_test::LoadedAnnunciator;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr std::uint32_t Fast = gauge::KeyYawDamperFast, Slow = gauge::KeyYawDamperSlow;
constexpr bool Shown = true, Hidden = false;

struct Case {
  double airspeed, yaw_damper;
  bool lamp_shown;
  std::uint32_t event;
};

const Case cases[] = {
    // below 250: hidden whatever the yaw damper
    {249.9, 0, Hidden, Slow},
    {249.9, 1, Hidden, Slow},
    {249.9, -1, Hidden, Slow},
    {249.9, NaN, Hidden, Slow},
    {-Inf, 0, Hidden, Slow},
    // 250 to 254: shown while the yaw damper is off, slow event
    {250, 0, Shown, Slow},
    {250, 1, Hidden, Slow},
    {250, -1, Hidden, Slow},
    {250, NaN, Shown, Slow},
    {254, 0, Shown, Slow},
    {254, 1, Hidden, Slow},
    {254, -1, Hidden, Slow},
    {254, NaN, Shown, Slow},
    // above 254: fast event
    {254.01, 0, Shown, Fast},
    {254.01, 1, Hidden, Fast},
    {254.01, -1, Hidden, Fast},
    {254.01, NaN, Shown, Fast},
    {300, 0, Shown, Fast},
    {300, 1, Hidden, Fast},
    {300, -1, Hidden, Fast},
    {300, NaN, Shown, Fast},
    {300, -0.0, Shown, Fast},
    {300, 1e-300, Hidden, Fast},
    {Inf, 0, Shown, Fast},
    // an airspeed that is not a number is neither at least 250 nor above 254
    {NaN, 0, Hidden, Slow},
    {NaN, 1, Hidden, Slow},
    {NaN, -1, Hidden, Slow},
    {NaN, NaN, Hidden, Slow},
};

std::string name(const Case& c) { return "A=" + std::to_string(c.airspeed) + " B=" + std::to_string(c.yaw_damper); }

TEST(YawDamperRule, Table) {
  for (const Case& c : cases) {
    const omi::YawDamperDecision d = omi::yaw_damper_rule(c.airspeed, c.yaw_damper);
    EXPECT_EQ(d.lamp_shown, c.lamp_shown) << name(c);
    EXPECT_EQ(d.key_event, c.event) << name(c);
  }
}

// Forwards and then backwards, so each row follows a different one: the outcome depends on
// the values alone, never on the previous update.
TEST_F(LoadedAnnunciator, UpdateFollowsTheTableWhateverCameBefore) {
  header->install(0);
  header->initialize();
  std::vector<Case> order(std::begin(cases), std::end(cases));
  order.insert(order.end(), std::rbegin(cases), std::rend(cases));
  for (const Case& c : order) {
    host.clear();
    update_with(c.airspeed, c.yaw_damper);
    EXPECT_EQ(!lamp_hidden(), c.lamp_shown) << name(c);
    EXPECT_EQ(host.key_events(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{c.event, 0}})) << name(c);
    EXPECT_EQ(yd_off_light->header.draw_flags & ~gauge::DrawHidden, 0x7u) << "only DrawHidden changes; " << name(c);
  }
  header->kill();
}

TEST_F(LoadedAnnunciator, SameValuesSendTheEventAtEveryUpdate) {
  header->install(0);
  for (const auto& [airspeed, event] : {std::pair{300.0, Fast}, std::pair{120.0, Slow}}) {
    host.clear();
    update_with(airspeed, 0);
    update_with(airspeed, 0);
    EXPECT_EQ(host.key_events(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{event, 0}, {event, 0}}))
        << airspeed;
  }
  header->kill();
}

// The lamp starts shown, the first update decides, and kill and install leave the bit alone.
TEST_F(LoadedAnnunciator, OnlyTheHiddenBitSurvivesBetweenCalls) {
  EXPECT_FALSE(lamp_hidden()) << "as stored";
  header->install(0);
  update_with(100, 0);
  EXPECT_TRUE(lamp_hidden());
  header->kill();
  header->install(0);
  EXPECT_TRUE(lamp_hidden()) << "a new install keeps the last update's bit";
  update_with(260, 0);
  EXPECT_FALSE(lamp_hidden());
  header->kill();
}

}  // namespace
