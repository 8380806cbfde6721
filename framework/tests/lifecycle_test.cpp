// The seven gauge routines make exactly the host calls the host expects, in order, on the
// built module (native twin, or the real 32-bit .gau under Wine).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "call_sequence.h"
#include "gauge_life.h"
#include "loaded_module.h"
#include "recording_host.h"

namespace {

using gauge::ElementHeader;
using gauge::GaugeHeader;
using gauge::StaticImageElement;
using gauge_test::HostCall;
using gauge_test::LoadedModule;
using gauge_test::Op;
using gauge_test::RecordingHost;

std::uintptr_t word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Gives each test its own host and, after load, one module whose calls that host records. header
// and root are null until load runs.
class Lifecycle : public ::testing::Test {
 protected:
  void load(const char* path) {
    module = std::make_unique<LoadedModule>(path);
    // Must precede any gauge routine, since the routines reach the host through this pointer.
    module->attach(host.services());
    header = &module->header();
    root = *header->root;
  }
  void expect_calls(const std::vector<HostCall>& expected) { gauge_test::expect_calls(host, expected); }
  // The record of the index-th call of this kind, found through the host's calls.
  const void* variable_of(Op op, size_t index) {
    size_t seen = 0;
    for (const HostCall& c : host.calls) {
      // seen grows only on a matching op, so index 1 means the second such call; with too few
      // calls the result is null.
      if (c.op == op && seen++ == index) return c.first;
    }
    return nullptr;
  }

  // Declared before module, so it is destroyed after it: the module unloads while its host and
  // service table still exist.
  RecordingHost host;
  std::unique_ptr<LoadedModule> module;
  GaugeHeader* header = nullptr;
  ElementHeader* root = nullptr;
};

TEST_F(Lifecycle, ModuleRecordsLeadToTheGauge) {
  load(TEST_BACKGROUND_MODULE);
  EXPECT_EQ(module->linkage().linkage_id, 0x13u);
  EXPECT_NE(module->linkage().init_routine, nullptr);
  EXPECT_NE(module->linkage().deinit_routine, nullptr);
  // The null that ends the gauge list; LoadedModule::headers stops here.
  EXPECT_EQ(module->linkage().gauges[1], nullptr);
  EXPECT_EQ(module->import_table().entries[0].import_id, 0xFu);
  EXPECT_EQ(module->import_table().entries[1].import_id, 0u);
  EXPECT_EQ(module->import_table().entries[1].services, nullptr);
  EXPECT_EQ(header->version, 0x262u);
  EXPECT_STREQ(header->name, "test_background");
  EXPECT_EQ(header->default_size, 100u);
  EXPECT_EQ(root->kind, gauge::KindStaticImage);
  module->linkage().init_routine();
  module->linkage().deinit_routine();
  EXPECT_TRUE(host.calls.empty()) << "module init and deinit do nothing";
}

TEST_F(Lifecycle, HookedGaugeCallSequences) {
  using gauge_test::named;
  using gauge_test::Root;
  using gauge_test::Routine;
  using gauge_test::TheMouseList;
  using gauge_test::variable;
  load(TEST_BACKGROUND_MODULE);
  // This 7 returns as the parameter of the key event expected in Update. The two reals below do
  // not appear in any expected call, since the log holds variable addresses and not values.
  host.named_variables["Light"] = 7;
  host.set_real(61, 123.5);
  host.set_real(64, 0.25);
  reinterpret_cast<StaticImageElement*>(root)->host_image = nullptr;  // as stored: set during InstallElements
  // Variables 61 and 64 are initialised in different routines, yet Update must look up those same
  // records, 64 first. Kill must unregister the mouse list before it kills the elements.
  gauge_test::expect_life(host, *header,
                          {{Routine::Query, {{Op::QueryGauge, Root}}},
                           {Routine::Install,
                            {{Op::InstallElements, Root},
                             {Op::InitializeVariable, variable(61)},
                             {Op::InstallMouseRects, TheMouseList},
                             {Op::RegisterMouseRects, TheMouseList}}},
                           {Routine::Initialize,
                            {{Op::InitializeElements, Root},
                             {Op::BindNamedVariable, named("Light")},
                             {Op::InitializeVariable, variable(64)}}},
                           {Routine::Update,
                            {{Op::UpdateElements, Root},
                             {Op::LookupVariable, variable(64)},
                             {Op::LookupVariable, variable(61)},
                             {Op::SendKeyEvent, {}, 0x10000, 7}}},
                           {Routine::Generate, {{Op::GenerateElements, Root}}},
                           {Routine::Draw, {{Op::PlotElements, Root}}},
                           {Routine::Kill, {{Op::UnregisterMouseRects, TheMouseList}, {Op::KillElements, Root}}}});
}

// With no "Light" entry, bind_named_variable sets data to null, and Update is then expected to
// send 0xFFFFFFFF where the sequence test gets 7.
TEST_F(Lifecycle, MissingNamedVariableLeavesDataNull) {
  load(TEST_BACKGROUND_MODULE);
  header->install(0);
  header->initialize();
  // Leaves just Update's calls in the log, so back() cannot pick an event sent earlier.
  host.clear();
  header->update();
  EXPECT_EQ(host.key_events().back(), (std::pair<std::uint32_t, std::uint32_t>{0x10000, 0xFFFFFFFF}));
  header->kill();
}

TEST_F(Lifecycle, GaugeWithoutHooksOnlyForwards) {
  load(TEST_BACKGROUND_PLAIN_MODULE);
  EXPECT_EQ(module->linkage().init_routine, module->linkage().deinit_routine) << "one empty routine fills both";
  header->install(5);
  header->initialize();
  header->update();
  header->generate(6);
  header->draw();
  header->kill();
  expect_calls({{Op::InstallElements, root, 5},
                {Op::InitializeElements, root},
                {Op::UpdateElements, root},
                {Op::GenerateElements, root, 6},
                {Op::PlotElements, root},
                {Op::KillElements, root}});
}

// A module of two gauges: each header's routines work on its own root element and pass its own
// header with its own mouse list, so the host tells them apart.
TEST_F(Lifecycle, EachGaugeOfAModuleCallsWithItsOwnRootAndHeader) {
  load(TEST_PAIR_MODULE);
  const std::vector<GaugeHeader*> headers = module->headers();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0], header);
  EXPECT_STREQ(headers[0]->name, "pair_face");
  EXPECT_STREQ(headers[1]->name, "pair_lamp");
  ElementHeader* lamp_root = *headers[1]->root;
  ASSERT_NE(lamp_root, root);
  EXPECT_EQ(lamp_root->gauge, headers[1]);
  EXPECT_EQ(root->gauge, headers[0]);

  headers[1]->install(3);
  headers[1]->update();
  headers[1]->kill();
  expect_calls({{Op::InstallElements, lamp_root, 3}, {Op::UpdateElements, lamp_root}, {Op::KillElements, lamp_root}});
  header->install(4);
  // Taken from the log before expect_calls empties it. The list's address is not known beforehand,
  // so the install call supplies it and the register and unregister calls must repeat it.
  const void* mouse = variable_of(Op::InstallMouseRects, 0);
  header->kill();
  expect_calls({{Op::InstallElements, root, 4},
                {Op::InstallMouseRects, mouse, word(header), word(host.image_record.data)},
                {Op::RegisterMouseRects, mouse, word(header)},
                {Op::UnregisterMouseRects, mouse, word(header)},
                {Op::KillElements, root}});
}

TEST_F(Lifecycle, RootIsReadThroughTheHeaderAtEachCall) {
  load(TEST_BACKGROUND_PLAIN_MODULE);
  // An empty element is enough, because the recording host logs a plot call's root without reading
  // it.
  StaticImageElement other{};
  ElementHeader* const original = *header->root;
  *header->root = &other.header;
  header->draw();
  *header->root = original;
  // Back on the original root, so a routine that kept the address from the first draw would be
  // caught.
  header->draw();
  expect_calls({{Op::PlotElements, &other.header}, {Op::PlotElements, original}});
}

TEST_F(Lifecycle, ServicesAreReadAfreshAtEachCall) {
  load(TEST_BACKGROUND_PLAIN_MODULE);
  header->draw();
  {
    // A second table takes over: the next call must go there.
    gauge::HostServices other = *host.services();
    // Static, because a lambda used as a plain function pointer cannot capture a local.
    static int other_calls = 0;
    other.plot_elements = [](ElementHeader*) GAUGE_CALL { ++other_calls; };
    module->attach(&other);
    header->draw();
    EXPECT_EQ(other_calls, 1);
    // Needed before other goes out of scope, or the module would keep a pointer to a dead table.
    module->attach(host.services());
  }
  // Two draws, one entry: the second went to the other table.
  expect_calls({{Op::PlotElements, root}});
}

}  // namespace
