// The host calls of the gauge's routines, in order, with the gauge's own variable records.
#include <set>

#include "asi_module.h"
#include "call_sequence.h"

namespace asi_test {
namespace {

using namespace gauge;
using gauge_test::HostCall;
using gauge_test::Op;

std::uintptr_t word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

class Lifecycle : public AsiModule {
 protected:
  void expect_calls(const std::vector<HostCall>& expected) { gauge_test::expect_calls(host, expected); }
  const ModuleVariable* variable(size_t call) const {
    return static_cast<const ModuleVariable*>(host.calls.at(call).first);
  }
};

TEST_F(Lifecycle, EveryRoutineInTheHostsOrder) {
  ElementHeader* root = element(DialBackground);
  EXPECT_EQ(header->query(), host.query_result);
  expect_calls({{Op::QueryGauge, root}});

  header->install(0xCAFE0001);
  const ModuleVariable* mach = variable(1);
  EXPECT_EQ(mach->token, 64u);
  ASSERT_NE(host.calls.size(), 0u);
  const void* knob_list = host.calls.back().first;
  expect_calls({{Op::InstallElements, root, 0xCAFE0001},
                {Op::InitializeVariable, mach},
                {Op::InstallMouseRects, knob_list, word(header), word(host.image_record.data)},
                {Op::RegisterMouseRects, knob_list, word(header)}});

  header->initialize();
  ASSERT_EQ(host.calls.size(), 5u);
  const ModuleVariable* light = variable(1);
  const ModuleVariable* select = variable(2);
  const ModuleVariable* altitude = variable(3);
  const ModuleVariable* vertical = variable(4);
  EXPECT_EQ(light->token, 0u);
  EXPECT_EQ(select->token, 330u);
  EXPECT_EQ(altitude->token, 74u);
  EXPECT_EQ(vertical->token, 65u);
  expect_calls({{Op::InitializeElements, root},
                {Op::BindNamedVariable, light, 0, 0, "Light"},
                {Op::InitializeVariable, select},
                {Op::InitializeVariable, altitude},
                {Op::InitializeVariable, vertical}});

  header->update();
  expect_calls({{Op::UpdateElements, root},
                {Op::LookupVariable, select},
                {Op::LookupVariable, altitude},
                {Op::LookupVariable, vertical},
                {Op::LookupVariable, mach}});

  header->generate(0xCAFE0002);
  expect_calls({{Op::GenerateElements, root, 0xCAFE0002}});
  header->draw();
  expect_calls({{Op::PlotElements, root}});
  header->kill();
  expect_calls({{Op::UnregisterMouseRects, knob_list, word(header)}, {Op::KillElements, root}});
}

// The variable records are separate from the elements' sources: the host refreshes only
// those the gauge looks up.
TEST_F(Lifecycle, OwnVariablesAreNotElementSources) {
  start();
  std::set<const void*> sources;
  for (ElementHeader* e : elements) {
    if (e->kind == KindNeedle) sources.insert(&reinterpret_cast<NeedleElement*>(e)->source);
    if (e->kind == KindMovingImage) sources.insert(&reinterpret_cast<MovingImageElement*>(e)->y_source);
  }
  for (const HostCall& c : host.calls) {
    if (c.op == Op::InitializeVariable || c.op == Op::BindNamedVariable) {
      EXPECT_EQ(sources.count(c.first), 0u);
    }
  }
}

}  // namespace
}  // namespace asi_test
