// The host calls of the gauge's routines, in order, with the gauge's own variable records.
#include <set>

#include "asi_module.h"
#include "gauge_life.h"

namespace asi_test {
namespace {

using namespace gauge;
using gauge_test::HostCall;
using gauge_test::Op;

using Lifecycle = AsiModule;

// Mach is bound at install with the knob's list; the speed rule's variables and "Light" at
// initialize; update looks up the rule's and Mach.
TEST_F(Lifecycle, EveryRoutineInTheHostsOrder) {
  using gauge_test::named;
  using gauge_test::Root;
  using gauge_test::Routine;
  using gauge_test::TheMouseList;
  using gauge_test::variable;
  gauge_test::expect_life(host, *header,
                          {{Routine::Query, {{Op::QueryGauge, Root}}},
                           {Routine::Install,
                            {{Op::InstallElements, Root},
                             {Op::InitializeVariable, variable(Mach)},
                             {Op::InstallMouseRects, TheMouseList},
                             {Op::RegisterMouseRects, TheMouseList}}},
                           {Routine::Initialize,
                            {{Op::InitializeElements, Root},
                             {Op::BindNamedVariable, named("Light")},
                             {Op::InitializeVariable, variable(SpeedSelect)},
                             {Op::InitializeVariable, variable(Altitude)},
                             {Op::InitializeVariable, variable(VerticalSpeed)}}},
                           {Routine::Update,
                            {{Op::UpdateElements, Root},
                             {Op::LookupVariable, variable(SpeedSelect)},
                             {Op::LookupVariable, variable(Altitude)},
                             {Op::LookupVariable, variable(VerticalSpeed)},
                             {Op::LookupVariable, variable(Mach)}}},
                           {Routine::Generate, {{Op::GenerateElements, Root}}},
                           {Routine::Draw, {{Op::PlotElements, Root}}},
                           {Routine::Kill, {{Op::UnregisterMouseRects, TheMouseList}, {Op::KillElements, Root}}}});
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
