// Runs a plan on a panel: places its gauges, starts them, carries out every step, stops them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/module_copies.h"
#include "core/module_search.h"
#include "core/panel.h"
#include "core/plan.h"

namespace panelsim {

struct PlanHooks {
  // The file of a plan's module (a name or a path); throws ModuleNotFound when there is none.
  std::function<std::string(const std::string& module)> resolve_module;
  // A `frame` step; unset on hosts that do not draw.
  std::function<void(Panel& panel, const std::string& label)> frame;
  // After every update: updates done, updates in the plan.
  std::function<void(long done, long total)> progress;
  // Opens the modules of the plan's panel (unset: every module loads in this process).
  ModuleOpenerFactory opener;
  // The trace once the plan has run (for its counts of rows); called by the caller that makes
  // the trace.
  std::function<void(const Trace& trace)> traced;
  // Check the plan against its gauges before it runs (plan_check.h): for plans a person wrote.
  bool check = false;
  // A gauge whose module holds no gauge of the name it picks stays off the panel and is passed
  // here with the gauges the module holds, for the caller to draw as a placeholder (a
  // panel.cfg's window); unset, that is the plan's fault (PlanError at the pick).
  std::function<void(const PlanGauge& gauge, const std::vector<std::string>& held)> not_held;
};

// A plan being carried out on its own panel, one update at a time: the gauges are placed and
// started at construction; each step() runs one update and the plan's events up to the next.
// Throws ModuleError when a gauge is at fault, naming the module's own file.
//
// Gauges are placed as the simulator places them (ModuleCopies::place): the gauges of one
// module share one loaded copy, and the n-th placement of a gauge loads the module's n-th copy.
class PlanRun {
 public:
  PlanRun(const Plan& plan, Trace& trace, const PlanHooks& hooks);
  ~PlanRun();
  PlanRun(const PlanRun&) = delete;
  PlanRun& operator=(const PlanRun&) = delete;

  // The events before the first update (on the first call), one update, then the events up to
  // the next update; once the last update is done, the events after it and the gauges' stop.
  // False when there was no update left to run.
  bool step();
  bool done() const { return done_; }
  long updates_done() const { return panel_.ticks(); }
  long total_updates() const { return total_; }
  Panel& panel() { return panel_; }

 private:
  void run_events();  // up to the next update with updates left, or to the end

  void place_gauges(Trace& trace);
  bool step_on();
  [[noreturn]] void rethrow_readable() const;  // the fault under way, copies named by their modules

  const Plan& plan_;
  const PlanHooks& hooks_;
  ModuleCopies copies_;  // before the panel: the copies outlive the modules loaded from them
  Panel panel_;
  long total_;
  std::vector<std::string> paths_;  // the loaded copy of each of the plan's gauges
  std::unique_ptr<StepStream> steps_;
  PlanStep step_;                // the step under way, when have_step_
  std::string origin_;           // where it was written
  std::size_t step_number_ = 0;  // its place in the plan, from 0
  bool have_step_ = false;
  bool ended_ = false;      // no step left
  long left_in_step_ = -1;  // updates left in the update step under way; -1: not entered yet
  bool started_ = false;
  bool done_ = false;
};

// Runs the whole plan. Throws ModuleError when a module is missing or a gauge is at fault
// ("origin: what" for a missing one), PlanError when a pick names a gauge its module lacks or
// a step does not fit the gauges (plan_check.h, with hooks.check).
void run_plan(const Plan& plan, Trace& trace, const PlanHooks& hooks);

}  // namespace panelsim
