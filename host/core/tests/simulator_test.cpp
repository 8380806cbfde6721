/*
 * Drives a Simulator through its setters and key events and reads the results back by token, by
 * slot and by name. Slots and named storage are handed out as references and pointers, so the
 * tests also hold on to some while more variables are added and check that they still show the
 * current value.
 */
#include "core/simulator.h"

#include <gtest/gtest.h>

namespace {

using namespace panelsim;

TEST(Simulator, IntegerTokensHoldTheIntegerInTheLowWord) {
  Simulator sim;
  sim.set_variable(24, 0x1170);
  // A fraction is cut off, not rounded: 2.9 reads back as 2.
  sim.set_variable(354, 2.9);
  sim.set_variable(61, 62.5);
  EXPECT_EQ(sim.value_of(24).words[0], 0x1170u);
  EXPECT_EQ(sim.value_of(24).words[1], 0u);
  EXPECT_EQ(sim.value_of(354).whole, 2);
  EXPECT_EQ(sim.value_of(61).real, 62.5);
  EXPECT_EQ(sim.value_of(999).real, 0.0);
}

TEST(Simulator, SwapKeyEventsSetTheActiveFrequencyCodes) {
  Simulator sim;
  sim.key_event(gauge::KeyNav1Swap, 0x1170);
  sim.key_event(gauge::KeyNav2Swap, 0x1450);
  sim.key_event(0x10215, 0);
  EXPECT_EQ(sim.value_of(24).words[0], 0x1170u);
  EXPECT_EQ(sim.value_of(27).words[0], 0x1450u);
  ASSERT_EQ(sim.key_log().size(), 3u);
  EXPECT_EQ(sim.key_log()[2].id, 0x10215u);
}

TEST(Simulator, SlotsFollowTheVariableAndListOnlyWhatWasSet) {
  Simulator sim;
  sim.set_variable(61, 100);
  const Simulator::Slot& airspeed = sim.slot(61);
  const Simulator::Slot& nav1 = sim.slot(24);  // read before it is ever set
  // Asking for a slot may not make its variable count as set: 24 and 999 are both missing from the
  // list checked next.
  sim.slot(999);
  EXPECT_EQ(sim.variables(), (std::map<std::uint32_t, double>{{61, 100}}));
  sim.set_variable(61, 250.5);
  // The swap event must reach the slot of 24 taken earlier, before that variable had a value.
  sim.key_event(gauge::KeyNav1Swap, 0x1170);
  for (std::uint32_t t = 1000; t < 1100; ++t) sim.set_variable(t, t);  // slots do not move
  EXPECT_EQ(&sim.slot(61), &airspeed);
  EXPECT_EQ(Simulator::value_of(airspeed).real, 250.5);
  EXPECT_TRUE(nav1.integer);
  EXPECT_EQ(Simulator::value_of(nav1).words[0], 0x1170u);
  EXPECT_EQ(sim.variables().count(999), 0u);
}

TEST(Simulator, NamedVariablesHaveStableStorage) {
  Simulator sim;
  EXPECT_EQ(sim.find_named("Light"), nullptr);
  std::int32_t* light = sim.named_storage("Light");
  // A second name is added between taking the pointer and setting the value, so storage that moved
  // as it grew would show up here.
  sim.set_named("Other", 5);
  sim.set_named("Light", 1);
  EXPECT_EQ(sim.find_named("Light"), light);
  EXPECT_EQ(*light, 1);
}

// A marker gauge sends a key event every update: a long run keeps a bounded log, the newest.
TEST(Simulator, KeyLogKeepsTheMostRecentEventsOnly) {
  Simulator sim;
  // The extra 7 makes the run end partway through a fourth limit's worth of events. If the limit
  // were 100, 307 events would be sent and parameters 207 to 306 kept, while keys_received still
  // gives 307.
  const std::uint32_t sent = 3 * Simulator::KeyLogLimit + 7;
  for (std::uint32_t i = 0; i < sent; ++i) sim.key_event(0x10215, i);
  EXPECT_EQ(sim.keys_received(), sent);
  ASSERT_EQ(sim.key_log().size(), Simulator::KeyLogLimit);
  EXPECT_EQ(sim.key_log().back().parameter, sent - 1);
  EXPECT_EQ(sim.key_log().front().parameter, sent - Simulator::KeyLogLimit);
}

}  // namespace
