// A loaded vq727_omi with a recording host, and its records found through the module.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host_vocabulary.h"
#include "loaded_module.h"
#include "recording_host.h"

namespace omi_test {

// Gives each test a loaded module attached to a recording host, with the root record and its two
// children already found by following the module's own pointers. A test sets host values and runs
// an update through update_with, then reads the lamp's state back with lamp_hidden.
inline constexpr std::uint32_t AirspeedToken = gauge::TokenAirspeed;
inline constexpr std::uint32_t YawDamperToken = gauge::TokenYawDamper;

class LoadedAnnunciator : public ::testing::Test {
 protected:
  void SetUp() override {
    module = std::make_unique<gauge_test::LoadedModule>(OMI_MODULE);
    module->attach(host.services());
    header = &module->header();
    root = *header->root;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->children, nullptr);
    // The cast holds only while the child really is an icon record that starts with its header.
    marker_lights = reinterpret_cast<gauge::IconElement*>(root->children[0]);
    yd_off_light = reinterpret_cast<gauge::IconElement*>(root->children[1]);
  }

  bool lamp_hidden() const { return (yd_off_light->header.draw_flags & gauge::DrawHidden) != 0; }

  // One update with the host's airspeed and yaw damper values.
  void update_with(double airspeed, double yaw_damper) {
    host.set_real(AirspeedToken, airspeed);
    host.set_real(YawDamperToken, yaw_damper);
    header->update();
  }

  // Declared before module, so it is destroyed after it and the attached services outlive the
  // module.
  gauge_test::RecordingHost host;
  std::unique_ptr<gauge_test::LoadedModule> module;
  gauge::GaugeHeader* header = nullptr;
  gauge::ElementHeader* root = nullptr;
  gauge::IconElement* marker_lights = nullptr;
  gauge::IconElement* yd_off_light = nullptr;
};

}  // namespace omi_test
