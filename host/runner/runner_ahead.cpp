/*
 * Starts a runner before the first module needs it and keeps it until start_runner() collects it.
 * A mutex guards the one kept child and the command it was started with. When nothing fitting is
 * kept, start_now() borrows a served runner if it can, and otherwise prepares the Wine prefix and
 * starts a child.
 */
#include "runner/runner_ahead.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "core/module_interface.h"
#include "runner/served_runner.h"

namespace panelsim::runner {
namespace {

struct Ahead {
  std::mutex mutex;
  ChildCommand command;
  std::unique_ptr<ChildProcess> child;
};

Ahead& ahead() {
  static Ahead started;
  return started;
}

std::unique_ptr<ChildProcess> start_now(const RunnerCommand& command) {
  if (std::optional<LentChild> lent = borrow_served_runner(command)) {
    return std::make_unique<ChildProcess>(std::move(*lent));
  }
  prepare_wine_prefix(command);
  return std::make_unique<ChildProcess>(command.child);
}

}  // namespace

void start_runner_ahead(const std::string& runner, const std::vector<std::string>& modules) {
  if (std::none_of(modules.begin(), modules.end(), runs_out_of_process)) return;
  Ahead& a = ahead();
  const std::lock_guard<std::mutex> lock(a.mutex);
  if (a.child) return;
  try {
    const RunnerCommand command = locate_runner(runner);
    a.child = start_now(command);
    // Recorded after start_now() has returned, so a failed start leaves no child and the old
    // command.
    a.command = command.child;
  } catch (const ChildError&) {
    // The first module starts its runner again and says what is wrong.
  }
}

void start_runner_ahead(const std::string& runner, const std::vector<PlanGauge>& gauges, const ModuleSearch& search) {
  std::vector<std::string> modules;
  for (const PlanGauge& g : gauges) {
    try {
      modules.push_back(search.resolve(g.module));
    } catch (const ModuleNotFound&) {
      // The run says so in its own words when it gets there.
    }
  }
  start_runner_ahead(runner, modules);
}

std::unique_ptr<ChildProcess> start_runner(const RunnerCommand& command) {
  {
    Ahead& a = ahead();
    const std::lock_guard<std::mutex> lock(a.mutex);
    // Moving the child out empties the slot, so a second caller gets a runner of its own. The lock
    // is released before start_now() below.
    if (a.child && a.command == command.child) return std::move(a.child);
  }
  return start_now(command);
}

}  // namespace panelsim::runner
