// The module's records as the host reads them, and the host calls of the seven routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gauge_life.h"
#include "omi_fixture.h"

namespace {

using gauge::DrawBright;
using gauge::DrawErase;
using gauge::DrawTransparent;
using gauge::ElementHeader;
using gauge::ModuleVariable;
using gauge_test::Op;
using omi_test::LoadedAnnunciator;

// Checks the loaded module from the host's side: first the stored records field by field, then
// what its routines do when called. expect_element compares one element with a row of expected
// values, and all_zero covers the word arrays that must be blank. The later tests judge the
// routines by the calls and key events the host recorded and by the lamp's hidden bit.
template <typename T>
bool all_zero(const T& words) {
  for (auto w : words) {
    if (w != 0) return false;
  }
  return true;
}

// The fields in which the elements differ. The name only labels a failing check; it is not
// compared with anything in the record.
struct ExpectedElement {
  const char* name;
  std::uint32_t kind;
  std::int32_t bitmap_id;
  gauge::PixelPoint position;
  std::uint32_t draw_flags;
  bool has_failures;
};

// Pivot, extra flags and owning gauge are the same for every element passed in, so they are fixed
// here and not part of the row.
void expect_element(const ElementHeader& e, const ExpectedElement& x, const gauge::GaugeHeader* header) {
  SCOPED_TRACE(x.name);
  EXPECT_EQ(e.kind, x.kind);
  EXPECT_EQ(e.bitmap_id, x.bitmap_id);
  EXPECT_EQ(e.position.x, x.position.x);
  EXPECT_EQ(e.position.y, x.position.y);
  EXPECT_EQ(e.pivot.x, 0);
  EXPECT_EQ(e.pivot.y, 0);
  EXPECT_EQ(e.draw_flags, x.draw_flags);
  EXPECT_EQ(e.extra_flags, 0u);
  EXPECT_EQ(e.gauge, header);
  // Only the presence of a list is compared here; Records checks its contents.
  EXPECT_EQ(e.failures != nullptr, x.has_failures);
}

TEST_F(LoadedAnnunciator, Records) {
  EXPECT_EQ(module->linkage().linkage_id, 0x13u);
  EXPECT_NE(module->linkage().init_routine, nullptr);
  EXPECT_NE(module->linkage().deinit_routine, nullptr);
  EXPECT_EQ(module->linkage().gauges[0], header);
  EXPECT_EQ(module->linkage().gauges[1], nullptr);
  EXPECT_EQ(module->import_table().entries[0].import_id, 0xFu);

  EXPECT_EQ(header->version, 0x262u);
  EXPECT_STREQ(header->name, "vq727_omi");
  EXPECT_EQ(header->default_size, 53u);
  EXPECT_EQ(header->host_area_a, 0u);
  EXPECT_TRUE(all_zero(header->host_area_b));

  // The hidden flag is not in this set, so both lights must be stored as shown before any update
  // has run.
  const std::uint32_t lamp = DrawTransparent | DrawErase | DrawBright;
  expect_element(*root, {"annunciator_face", gauge::KindStaticImage, 4096, {0, 0}, DrawTransparent, false}, header);
  expect_element(marker_lights->header, {"marker_lights", gauge::KindIcon, 12288, {4, 9}, lamp, true}, header);
  expect_element(yd_off_light->header, {"yd_off_light", gauge::KindIcon, 16384, {40, 52}, lamp, true}, header);
  // The fixture takes children 0 and 1 by position, so the order matters as well as the null that
  // ends the list.
  EXPECT_EQ(root->children[2], nullptr);
  EXPECT_EQ(marker_lights->header.children, nullptr);
  EXPECT_EQ(yd_off_light->header.children, nullptr);

  EXPECT_EQ(marker_lights->image_count, 4);
  EXPECT_EQ(marker_lights->source.token, 354u);
  // With a single image there is nothing to select; whether the lamp is seen depends on the hidden
  // flag that update sets.
  EXPECT_EQ(yd_off_light->image_count, 1);
  EXPECT_EQ(yd_off_light->source.token, 0u);
  EXPECT_TRUE(all_zero(marker_lights->zero) && all_zero(yd_off_light->zero));

  // One shared failure list: failure 1 with reaction 3, then the end record.
  const gauge::FailureRecord* failures = marker_lights->header.failures;
  // Compares the pointers, so two separate lists with equal contents would fail.
  EXPECT_EQ(yd_off_light->header.failures, failures);
  EXPECT_EQ(failures[0].failure, 1u);
  EXPECT_EQ(failures[0].reaction, 3u);
  EXPECT_EQ(failures[0].zero, 0u);
  EXPECT_EQ(failures[1].failure, 0u);
  EXPECT_EQ(failures[1].reaction, 0u);
  EXPECT_EQ(failures[1].zero, 0u);
}

// The log is not cleared first, so it must have stayed empty since SetUp too.
TEST_F(LoadedAnnunciator, ModuleInitAndDeinitDoNothing) {
  module->linkage().init_routine();
  module->linkage().deinit_routine();
  EXPECT_TRUE(host.calls.empty());
}

// Install binds airspeed, then yaw damper; update looks both up in that order and sends one
// event; nothing touches a mouse list.
TEST_F(LoadedAnnunciator, LifecycleCallOrder) {
  using gauge_test::Root;
  using gauge_test::Routine;
  using gauge_test::variable;
  // 180 is not above 254, so the update below must send the slow event; the yaw damper value has
  // no part in that choice.
  host.set_real(omi_test::AirspeedToken, 180);
  host.set_real(omi_test::YawDamperToken, 1);
  const auto airspeed = variable(omi_test::AirspeedToken);
  const auto yaw_damper = variable(omi_test::YawDamperToken);
  gauge_test::expect_life(
      host, *header,
      {{Routine::Query, {{Op::QueryGauge, Root}}},
       {Routine::Install,
        {{Op::InstallElements, Root}, {Op::InitializeVariable, airspeed}, {Op::InitializeVariable, yaw_damper}}},
       {Routine::Initialize, {{Op::InitializeElements, Root}}},
       {Routine::Update,
        {{Op::UpdateElements, Root},
         {Op::LookupVariable, airspeed},
         {Op::LookupVariable, yaw_damper},
         {Op::SendKeyEvent, {}, gauge::KeyYawDamperSlow, 0}}},
       {Routine::Generate, {{Op::GenerateElements, Root}}},
       {Routine::Draw, {{Op::PlotElements, Root}}},
       {Routine::Kill, {{Op::KillElements, Root}}}});
}

// The values come from the look-ups at each update, not from what install bound.
TEST_F(LoadedAnnunciator, UpdateReadsTheLookedUpValues) {
  // The two airspeeds give opposite results: 100 would mean a hidden lamp and the slow event, 300
  // with the yaw damper off means a shown lamp and the fast event. An update that kept the
  // installed value would therefore fail both checks.
  host.set_real(omi_test::AirspeedToken, 100);
  host.set_real(omi_test::YawDamperToken, 0);
  header->install(0);
  host.set_real(omi_test::AirspeedToken, 300);
  // Drops what install recorded, so that event 0 below comes from the update. The airspeed set
  // just before has to survive this call.
  host.clear();
  header->update();
  // Written as a number, so a changed constant in the vocabulary is caught here; at() throws if no
  // event was sent.
  EXPECT_EQ(host.key_events().at(0).first, 0x10215u);
  EXPECT_FALSE(lamp_hidden());
  header->kill();
}

}  // namespace
