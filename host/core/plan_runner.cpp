/*
 * Carries out a plan on a panel one update at a time. Construction places and starts the gauges,
 * checks the plan if asked and opens the steps. Each step() then ticks the panel once, and
 * run_events() takes the steps that follow until it meets an update still to be run or the end,
 * handing the others to EventRunner. The step under way, its remaining updates and its number are
 * kept between calls, and module faults pass through rethrow_readable() on the way out.
 */
#include "core/plan_runner.h"

#include "core/excerpt.h"
#include "core/gauge_facts.h"
#include "core/module_error.h"
#include "core/plan_check.h"

namespace panelsim {
namespace {

// Every step but an update.
struct EventRunner {
  Panel& panel;
  const PlanHooks& hooks;
  const Plan& plan;
  const std::vector<std::string>& paths;  // of plan.gauges' modules

  void operator()(const SetStep& s) { panel.set_variable(s.token, s.value); }
  void operator()(const NamedStep& s) { panel.set_named(s.name, s.value); }
  void operator()(const FailStep& s) { panel.set_failure(s.code, s.active); }
  void operator()(const BrightnessStep& s) { panel.brightness = s.value; }
  void operator()(const PressStep& s) { panel.press(s.gauge, s.x, s.y); }
  void operator()(const ReleaseStep&) { panel.release(); }
  // The module file loaded afresh. The plan's gauges placed from that file share its loaded
  // copy, so all go off the panel first (the copy is unloaded) and come back in their places,
  // those a remove took off too.
  void operator()(const ReloadStep& s) {
    // This is the loaded copy, not the module's own file, so gauges running from another copy of
    // the same module stay as they are.
    std::string path;
    for (std::size_t i = 0; i < plan.gauges.size(); ++i) {
      if (plan.gauges[i].name == s.gauge) path = paths[i];
    }
    // The plan's whole order, gauges now off the panel included, from which each returning gauge's
    // index is worked out.
    std::vector<std::string> order;
    for (const PlanGauge& g : plan.gauges) order.push_back(g.name);
    for (std::size_t i = 0; i < plan.gauges.size(); ++i) {
      if (paths[i] == path) panel.remove_gauge(plan.gauges[i].name);
    }
    // A second loop, because putting a gauge back in the first would load the copy while a later
    // gauge still held the old one.
    for (std::size_t i = 0; i < plan.gauges.size(); ++i) {
      const PlanGauge& g = plan.gauges[i];
      if (paths[i] != path) continue;
      try {
        panel.insert_gauge(panel.index_among_survivors(order, g.name), g.name, path, {g.x, g.y}, g.gauge);
      } catch (const GaugeNotHeld&) {
        if (!hooks.not_held) throw;  // a placeholder stays one
      }
    }
  }
  void operator()(const RemoveStep& s) { panel.remove_gauge(s.gauge); }
  // Never acts: run_events() deals with updates itself, but std::visit needs an overload for every
  // kind of step.
  void operator()(const UpdateStep&) {}
  void operator()(const FrameStep& s) {
    if (hooks.frame) hooks.frame(panel, s.label);
  }
};

// The pick's line, what the module holds instead, and what to write.
std::string pick_fault(const PlanGauge& g, const std::string& path, const GaugeNotHeld& e) {
  const std::string& origin = !g.gauge_origin.empty() ? g.gauge_origin : !g.origin.empty() ? g.origin : path;
  return origin + ": gauge " + excerpt(g.name) + ": module " + excerpt(path, LineShown) + " " + e.fault() + "; " +
         held_gauge_hint(e.held());
}

}  // namespace

// The plan and the hooks are kept by reference and must outlive the run. The opener is set before
// any gauge is added, since adding one may already open a module.
PlanRun::PlanRun(const Plan& plan, Trace& trace, const PlanHooks& hooks)
    : plan_(plan), hooks_(hooks), panel_(trace), total_(plan.total_updates()) {
  if (hooks.opener) panel_.set_opener(hooks.opener());
  panel_.hold_delay = plan.hold_delay;
  try {
    place_gauges(trace);
  } catch (const ModuleError&) {
    rethrow_readable();
  }
  steps_ = plan.open_steps();
}

void PlanRun::place_gauges(Trace& trace) {
  for (const PlanGauge& g : plan_.gauges) {
    std::string path;
    try {
      path = hooks_.resolve_module(g.module);
    } catch (const ModuleNotFound& e) {
      throw ModuleError(g.origin.empty() ? g.module : g.origin, e.what());
    }
    const std::string copy = copies_.place(path, g.gauge);
    try {
      panel_.add_gauge(g.name, copy, {g.x, g.y}, g.gauge);
    } catch (const GaugeNotHeld& e) {
      if (!hooks_.not_held) throw PlanError(pick_fault(g, path, e));
      hooks_.not_held(g, e.held());
    }
    // Added for a gauge left off the panel too, so that paths_[i] belongs to plan_.gauges[i], as a
    // reload relies on.
    paths_.push_back(copy);
  }
  trace.header();
  panel_.start();
  // Taken after the start, when what the gauges read is known, and before any step has run.
  const std::vector<GaugeFacts> facts = facts_of(panel_);
  if (hooks_.check) check_plan(plan_, facts);
  trace_elements(facts, trace);
}

// Call it only from a catch handler: the bare throw needs an exception under way and ends the
// program without one.
void PlanRun::rethrow_readable() const {
  try {
    throw;
  } catch (const ModuleError& e) {
    const std::string file = copies_.original(e.file());
    if (file == e.file()) throw;
    throw ModuleError(file, copies_.readable(e.fault()), e.routine());
  }
}

PlanRun::~PlanRun() = default;

void PlanRun::run_events() {
  EventRunner events{panel_, hooks_, plan_, paths_};
  // Both the end of the body and continue drop the step and count it; the returns skip this, so an
  // unfinished update step is still there on the next call.
  for (;; have_step_ = false, ++step_number_) {
    if (!have_step_) {
      if (ended_ || !steps_->next(step_, origin_)) {
        ended_ = true;
        return;
      }
      have_step_ = true;
      left_in_step_ = -1;
    }
    // For "update 3" the count goes from -1 to 3 and the run waits here; three ticks bring it to
    // 0, and the next call moves on. "update 0" goes from -1 to 0 and is passed without a tick.
    if (const auto* update = std::get_if<UpdateStep>(&step_)) {
      if (left_in_step_ < 0) left_in_step_ = update->count;
      if (left_in_step_ > 0) return;
      continue;
    }
    try {
      std::visit(events, step_);
    } catch (const std::invalid_argument& e) {
      // A click on a gauge taken off.
      throw PlanError(step_origin(origin_, step_number_) + ": " + e.what() + " on the panel: a remove took it off");
    }
  }
}

bool PlanRun::step() {
  try {
    return step_on();
  } catch (const ModuleError&) {
    rethrow_readable();
  }
}

bool PlanRun::step_on() {
  if (done_) return false;
  if (!started_) {
    started_ = true;
    run_events();
  }
  const bool updating = !ended_;
  if (updating) {
    panel_.tick();
    // Counted down before run_events(), which would otherwise find the update still due and hold
    // back the steps after it.
    --left_in_step_;
    if (hooks_.progress) hooks_.progress(panel_.ticks(), total_);
    run_events();
    // The rule's frames come after every step at their update.
    if (plan_.frame_every > 0 && panel_.ticks() % plan_.frame_every == 0 && hooks_.frame) {
      hooks_.frame(panel_, rule_frame_label(panel_.ticks()));
    }
  }
  if (ended_) {
    // Set before the stop, so a stop that throws is not tried again. The call that runs the last
    // update still returns true; a plan without updates runs its events, stops and returns false
    // at once.
    done_ = true;
    panel_.stop();
  }
  return updating;
}

void run_plan(const Plan& plan, Trace& trace, const PlanHooks& hooks) {
  PlanRun run(plan, trace, hooks);
  while (run.step()) {
  }
}

}  // namespace panelsim
