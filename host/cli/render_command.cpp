// panelsim render: one gauge, after its settings, clicks and updates, drawn to a PNG.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/command_faults.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/limits.h"
#include "core/module_error.h"
#include "runner/runner_session.h"

#if PANELSIM_HAVE_DRAW
#include "draw/panel_painter.h"
#endif

namespace panelsim {

int render_command(const std::string& module, const std::vector<std::string>& settings, long updates,
                   const std::vector<std::string>& clicks, const std::string& output, const std::string& runner) {
#if PANELSIM_HAVE_DRAW
  namespace fs = std::filesystem;
  if (!names_png(output)) {
    std::cerr << "panelsim: " << output << ": render writes PNG pictures only; name the file .png\n";
    return ExitUsage;
  }
  Plan plan;
  const std::string gauge = fs::path(module).stem().string();
  plan.gauges.push_back({gauge, "gauge", 0, 0, module});
  for (const std::string& s : settings) add_setting(plan, s);
  if (!clicks.empty()) {
    plan.steps.push_back(UpdateStep{1});
    for (const std::string& c : clicks) {
      int x = 0, y = 0;
      char tail = 0;
      if (std::sscanf(c.c_str(), "%d,%d%c", &x, &y, &tail) != 2) {
        throw CLI::ValidationError("--click", "'" + c + "' is not X,Y");
      }
      plan.origins.resize(plan.steps.size());
      plan.steps.push_back(PressStep{gauge, x, y});
      plan.origins.push_back("--click " + c);
      plan.steps.push_back(ReleaseStep{});
    }
  }
  plan.steps.push_back(UpdateStep{updates});
  plan.steps.push_back(FrameStep{"render"});
  ModuleSearch search;
  search.paths["gauge"] = module;
  PlanHooks hooks;
  hooks.opener = runner::runner_opener(runner);
  // Alone, a DrawTransparent gauge's black stays clear in the PNG, as it is on a panel.
  PanelLayout alone = plain_layout(plan.gauges);
  alone.ground = rgba(0, 0, 0, 0);
  hooks.frame = [&](Panel& panel, const std::string&) { save_png(output, PanelPainter(alone).draw(panel)); };
  return run_command(
      [&] {
        Trace trace;
        hooks.resolve_module = [&](const std::string& m) { return search.resolve(m); };
        hooks.check = true;
        run_plan(plan, trace, hooks);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault),
      on_fault<PlanError>(ExitUsage, [] { return std::string("panelsim: "); }),  // the command line's --set or --click
      on_fault<LimitError>(ExitBadScenario, [&] { return module + ": "; }),
      on_fault<std::exception>(ExitOutput));  // the picture: "FILE: reason"
#else
  (void)module, (void)settings, (void)updates, (void)clicks, (void)output, (void)runner;
  std::cerr << "panelsim: this build has no drawing library\n";
  return ExitUsage;
#endif
}

}  // namespace panelsim
