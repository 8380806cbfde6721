// Test support for the airspeed indicator: the built module (native twin or the real .gau
// under Wine) on a recording host, with its element chain in drawing order and helpers that
// drive it as the host would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host_vocabulary.h"
#include "loaded_module.h"
#include "recording_host.h"

namespace asi_test {

// Chain positions, in drawing order.
enum Element {
  DialBackground,
  KnotsUnits,
  KnotsTens,
  KnotsHundreds,
  SpeedBug,
  MachHundredths,
  MachTenths,
  MachCover,
  ManualFlag,
  MaxSpeedNeedle,
  AirspeedNeedle,
  LitDialFace,
  KnotsUnitsLit,
  KnotsTensLit,
  KnotsHundredsLit,
  SpeedBugLit,
  MachHundredthsLit,
  MachTenthsLit,
  MachCoverLit,
  ManualFlagLit,
  MaxSpeedNeedleLit,
  AirspeedNeedleLit,
  ElementCount
};

enum Token : std::uint32_t {
  Airspeed = gauge::TokenAirspeed,
  MaxSpeed = gauge::TokenMaxAirspeed,
  Mach = gauge::TokenMach,
  VerticalSpeed = gauge::TokenVerticalSpeed,
  Altitude = gauge::TokenAltitude,
  SpeedSelect = gauge::TokenSpeedSelect,
};

class AsiModule : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host's life of the gauge: install and initialize, then updates.
  void start();
  void update() { header->update(); }

  gauge::ElementHeader* element(Element e) const { return elements[e]; }
  template <typename Record>
  Record& as(Element e) const {
    return *reinterpret_cast<Record*>(elements[e]);
  }
  bool hidden(Element e) const { return (elements[e]->draw_flags & gauge::DrawHidden) != 0; }

  // A value routine of a needle or drum handed `value` in its own driving variable.
  double needle_value(Element e, double value);
  double drum_value(Element e, double value);

  // The speed bug after one update cycle with these inputs: the gauge refreshes its variables
  // at one update, and the bug needles read them at the next.
  double bug_after(double vertical_speed, double altitude, double select);
  double bug_value();  // the plain bug needle's routine, as the host calls it

  // The knob's areas, from the list the gauge installs: 0 decrease, 1 push, 2 increase.
  const gauge::MouseRect* knob = nullptr;  // set by start()
  std::uint32_t click(int area);

  gauge_test::RecordingHost host;
  std::unique_ptr<gauge_test::LoadedModule> module;
  gauge::GaugeHeader* header = nullptr;
  std::vector<gauge::ElementHeader*> elements;
};

}  // namespace asi_test
