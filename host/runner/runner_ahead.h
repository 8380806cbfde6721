// Runners started ahead: a command that knows early that it will run 32-bit modules starts
// their runner at once, so that Wine's start-up (its server, wineboot, services) goes on beside
// the command's own work (a plan checked, a scenario compiled); its first such module takes
// that runner instead of starting one. A runner started ahead and never taken ends with this
// process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/module_search.h"
#include "core/plan.h"
#include "runner/child_process.h"
#include "runner/runner_location.h"

namespace panelsim::runner {

// Starts the runner (`runner` as --runner gives it) when one of `modules` (files) runs out of
// process and none was started ahead. Whatever goes wrong is left for the first module to meet
// and report, with its own line.
void start_runner_ahead(const std::string& runner, const std::vector<std::string>& modules);
// The same for the modules of `gauges` as `search` finds them (one not found is left out).
void start_runner_ahead(const std::string& runner, const std::vector<PlanGauge>& gauges, const ModuleSearch& search);

// The runner started ahead for exactly `command`, or else a runner lent by a server
// (runner --serve), or else one started now. Throws ChildError.
std::unique_ptr<ChildProcess> start_runner(const RunnerCommand& command);

}  // namespace panelsim::runner
