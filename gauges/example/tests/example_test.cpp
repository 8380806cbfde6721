// The gauge as the host meets it, on the loaded module (the twin natively, the .gau under
// Wine): what each routine asks of the host, what the needle shows for each vertical speed,
// and the TEST button. The pictures are the replay's (example_replay.yaml, expected/).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "call_sequence.h"
#include "host_vocabulary.h"
#include "loaded_module.h"
#include "recording_host.h"

namespace {

using gauge_test::HostCall;
using gauge_test::Op;

class LoadedGauge : public ::testing::Test {
 protected:
  void SetUp() override {
    module = std::make_unique<gauge_test::LoadedModule>(GAUGE_MODULE);
    module->attach(host.services());
    header = &module->header();
    root = *header->root;
    ASSERT_NE(root->children, nullptr);
    needle = reinterpret_cast<gauge::NeedleElement*>(root->children[0]);
    header->install(0);
    for (const HostCall& call : host.calls) {
      if (call.op == Op::InstallMouseRects) mouse_list = static_cast<const gauge::MouseRect*>(call.first);
    }
    ASSERT_NE(mouse_list, nullptr);
  }
  void TearDown() override { header->kill(); }

  // What the needle shows for a vertical speed, as the host asks it at an update.
  double shown(double feet_per_minute) {
    needle->source.value.real = feet_per_minute;
    return needle->value_routine(&needle->source);
  }
  // The pilot presses the TEST button: the host calls the area's routine with (0, its mask).
  void press_test() {
    const gauge::MouseRect& button = mouse_list[1];
    button.click_routine(0, button.event_mask);
  }

  gauge_test::RecordingHost host;
  std::unique_ptr<gauge_test::LoadedModule> module;
  gauge::GaugeHeader* header = nullptr;
  gauge::ElementHeader* root = nullptr;
  gauge::NeedleElement* needle = nullptr;
  const gauge::MouseRect* mouse_list = nullptr;
};

TEST_F(LoadedGauge, InstallRegistersTheButtonAndKillRemovesIt) {
  const auto* image = static_cast<const unsigned char*>(reinterpret_cast<gauge::StaticImageElement*>(root)->host_image);
  gauge_test::expect_calls(host, {{Op::InstallElements, root, 0},
                                  {Op::InstallMouseRects, mouse_list, reinterpret_cast<std::uintptr_t>(header),
                                   reinterpret_cast<std::uintptr_t>(image + 4)},
                                  {Op::RegisterMouseRects, mouse_list, reinterpret_cast<std::uintptr_t>(header)}});
  header->update();
  gauge_test::expect_calls(host, {{Op::UpdateElements, root}});
  header->kill();
  gauge_test::expect_calls(host, {{Op::UnregisterMouseRects, mouse_list, reinterpret_cast<std::uintptr_t>(header)},
                                  {Op::KillElements, root}});
  header->install(0);  // TearDown kills it again
}

TEST_F(LoadedGauge, NeedleShowsVerticalSpeedWithinTheDial) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double feet_per_minute, shown;
  } cases[] = {
      {0, 0},         {1500, 1500}, {-2500.5, -2500.5}, {6000, 6000}, {6000.1, 6000},
      {-9000, -6000}, {inf, 6000},  {-inf, -6000},      {nan, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.feet_per_minute), c.shown) << "at " << c.feet_per_minute << " ft/min";
}

TEST_F(LoadedGauge, TestButtonHoldsTheNeedleAtFullClimbUntilPressedAgain) {
  ASSERT_EQ(mouse_list[1].entry_kind, gauge::MouseArea);
  EXPECT_EQ(mouse_list[1].cursor, gauge::CursorPress);
  EXPECT_EQ(mouse_list[1].event_mask, gauge::MouseClick);
  press_test();
  EXPECT_EQ(shown(-3000), 6000);
  EXPECT_EQ(shown(std::numeric_limits<double>::quiet_NaN()), 6000);
  press_test();
  EXPECT_EQ(shown(-3000), -3000);
  EXPECT_TRUE(host.key_events().empty());
}

}  // namespace
