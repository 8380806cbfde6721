// Runs a plan on a panel: places its gauges, starts them, carries out every step, stops them.
#pragma once

#include <functional>
#include <string>

#include "panel.h"
#include "plan.h"

namespace panelsim {

struct PlanHooks {
  // The file of a plan's module (a name or a path); throws ModuleError when there is none.
  std::function<std::string(const std::string& module)> resolve_module;
  // A `frame` step; unset on hosts that do not draw.
  std::function<void(Panel& panel, const std::string& label)> frame;
  // After every update: updates done, updates in the plan.
  std::function<void(long done, long total)> progress;
  // Runs the modules that cannot load in this process (unset: every module loads here).
  RemoteGaugesFactory remote;
};

// Throws ModuleError when a gauge is at fault.
void run_plan(const Plan& plan, Trace& trace, const PlanHooks& hooks);

// Looks for MODULE as given, then MODULE with the gauge module extensions of this build
// (.so natively, then .gau in any case; .gau, .GAU, .dll on win32), in each directory in turn;
// the path found, or "" when there is none.
std::string find_module(const std::string& module, const std::vector<std::string>& directories);

}  // namespace panelsim
