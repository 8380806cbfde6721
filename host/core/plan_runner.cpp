#include "core/plan_runner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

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

  void operator()(const SetStep& s) { panel.simulator().set_variable(s.token, s.value); }
  void operator()(const NamedStep& s) { panel.simulator().set_named(s.name, s.value); }
  void operator()(const FailStep& s) { panel.set_failure(s.code, s.active); }
  void operator()(const BrightnessStep& s) { panel.brightness = s.value; }
  void operator()(const PressStep& s) { panel.press(s.gauge, s.x, s.y); }
  void operator()(const ReleaseStep&) { panel.release(); }
  void operator()(const ReloadStep& s) {
    if (panel.find_gauge(s.gauge) != nullptr) {
      panel.reload_gauge(s.gauge);
      return;
    }
    // Put back where it was among the gauges still on the panel.
    std::size_t index = 0;
    for (std::size_t i = 0; i < plan.gauges.size(); ++i) {
      const PlanGauge& g = plan.gauges[i];
      if (g.name == s.gauge) {
        panel.insert_gauge(index, g.name, paths[i], {g.x, g.y});
        return;
      }
      if (panel.find_gauge(g.name) != nullptr) ++index;
    }
  }
  void operator()(const RemoveStep& s) { panel.remove_gauge(s.gauge); }
  void operator()(const UpdateStep&) {}
  void operator()(const FrameStep& s) {
    if (hooks.frame) hooks.frame(panel, s.label);
  }
};

#if !defined(_WIN32)
bool same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
#endif

}  // namespace

std::vector<std::string> module_file_names(const std::string& module) {
#if defined(_WIN32)
  const char* extensions[] = {"", ".gau", ".GAU", ".dll"};
#else
  const char* extensions[] = {"", ".so", ".gau"};  // .gau in any case, run out of process
#endif
  std::vector<std::string> names;
  for (const char* ext : extensions) names.push_back(module + ext);
  return names;
}

std::string find_module(const std::string& module, const std::vector<std::string>& directories) {
  namespace fs = std::filesystem;
  std::vector<fs::path> bases;
  if (fs::path(module).is_absolute()) {
    bases.emplace_back();
  } else {
    for (const std::string& d : directories) bases.emplace_back(d);
  }
  for (const fs::path& base : bases) {
    for (const std::string& name : module_file_names(module)) {
      const fs::path candidate = base / name;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
#if !defined(_WIN32)
    // The 32-bit modules, run out of process, whatever the case of their extension.
    const fs::path wanted = fs::path(module).filename().string() + ".gau";
    const fs::path dir = (base / module).parent_path();
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.empty() ? "." : dir, ec)) {
      if (same_ignoring_case(entry.path().filename().string(), wanted.string()) && entry.is_regular_file(ec))
        return (dir.empty() ? entry.path().filename() : entry.path()).string();
    }
#endif
  }
  return "";
}

PlanRun::PlanRun(const Plan& plan, Trace& trace, const PlanHooks& hooks)
    : plan_(plan), hooks_(hooks), panel_(trace), total_(plan.total_updates()) {
  if (hooks.opener) panel_.set_opener(hooks.opener());
  for (const PlanGauge& g : plan.gauges) {
    std::string path;
    try {
      path = hooks.resolve_module(g.module);
    } catch (const ModuleNotFound& e) {
      throw ModuleError(g.origin.empty() ? g.module : g.origin, e.what());
    }
    panel_.add_gauge(g.name, path, {g.x, g.y});
    paths_.push_back(path);
  }
  trace.header();
  panel_.start();
  const std::vector<GaugeFacts> facts = facts_of(panel_);
  if (hooks.check) check_plan(plan, facts);
  trace_elements(facts, trace);
}

PlanRun::~PlanRun() = default;

void PlanRun::run_events() {
  EventRunner events{panel_, hooks_, plan_, paths_};
  for (; next_ < plan_.steps.size(); ++next_, left_in_step_ = -1) {
    const PlanStep& step = plan_.steps[next_];
    if (const auto* update = std::get_if<UpdateStep>(&step)) {
      if (left_in_step_ < 0) left_in_step_ = update->count;
      if (left_in_step_ > 0) return;
      continue;
    }
    try {
      std::visit(events, step);
    } catch (const std::invalid_argument& e) {
      // A click on a gauge taken off.
      throw PlanError(plan_.origin_of(next_) + ": " + e.what() + " on the panel: a remove took it off");
    }
  }
}

bool PlanRun::step() {
  if (done_) return false;
  if (!started_) {
    started_ = true;
    run_events();
  }
  const bool updating = next_ < plan_.steps.size();
  if (updating) {
    panel_.tick();
    --left_in_step_;
    if (hooks_.progress) hooks_.progress(panel_.ticks(), total_);
    run_events();
    // The rule's frames come after every step at their update.
    if (plan_.frame_every > 0 && panel_.ticks() % plan_.frame_every == 0 && hooks_.frame) {
      hooks_.frame(panel_, rule_frame_label(panel_.ticks()));
    }
  }
  if (next_ >= plan_.steps.size()) {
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
