/*
 * Loads the gauge module for a test and drives it as a host would, through the header's routines
 * and the element records. SetUp collects the chain by following first children from the root. The
 * start method must run before click, because it finds the knob's areas among the calls that
 * install made to the host.
 */
#include "asi_module.h"

namespace asi_test {

using namespace gauge;
using gauge_test::Op;

void AsiModule::SetUp() {
  module = std::make_unique<gauge_test::LoadedModule>(ASI_MODULE);
  module->attach(host.services());
  header = &module->header();
  for (ElementHeader* e = *header->root; e != nullptr; e = e->children != nullptr ? e->children[0] : nullptr) {
    elements.push_back(e);
    // A chain that loops back would never end, so the walk stops one past the expected count and
    // the assertion below fails.
    if (elements.size() > ElementCount) break;
  }
  ASSERT_EQ(elements.size(), static_cast<size_t>(ElementCount));
}

void AsiModule::TearDown() { module.reset(); }

void AsiModule::start() {
  header->install(0);
  for (const gauge_test::HostCall& c : host.calls) {
    if (c.op == Op::InstallMouseRects) knob = static_cast<const MouseRect*>(c.first);
  }
  header->initialize();
}

double AsiModule::needle_value(Element e, double value) {
  auto& needle = as<NeedleElement>(e);
  needle.source.value.real = value;
  return needle.value_routine(&needle.source);
}

double AsiModule::drum_value(Element e, double value) {
  auto& drum = as<MovingImageElement>(e);
  drum.y_source.value.real = value;
  return drum.y_value_routine(&drum.y_source);
}

double AsiModule::bug_after(double vertical_speed, double altitude, double select) {
  host.set_real(VerticalSpeed, vertical_speed);
  host.set_real(Altitude, altitude);
  host.set_real(SpeedSelect, select);
  update();
  return bug_value();
}

double AsiModule::bug_value() {
  auto& bug = as<NeedleElement>(SpeedBug);
  return bug.value_routine(&bug.source);
}

std::uint32_t AsiModule::click(int area) {
  EXPECT_NE(knob, nullptr) << "start() the gauge first";
  if (knob == nullptr) return 0xFFFFFFFF;
  // Entry 0 is the group start, so area 0 is the decrease area, 1 the push and 2 the increase.
  return knob[1 + area].click_routine(0x1234, 0x5678);
}

}  // namespace asi_test
