// panelsim render: one gauge, after its settings, clicks and updates, drawn to a PNG.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/command_faults.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/excerpt.h"
#include "core/gauge_facts.h"
#include "core/limits.h"
#include "core/module_error.h"
#include "runner/runner_session.h"

#if PANELSIM_HAVE_DRAW
#include "draw/panel_painter.h"
#endif

namespace panelsim {

#if PANELSIM_HAVE_DRAW
namespace {

// A --gauge the module lacks is the command line's mistake, said with what the module holds.
void refuse_unheld(const RenderRequest& request, const std::vector<std::string>& held) {
  throw PlanError("--gauge " + excerpt(request.gauge, LineShown) + ": " + excerpt(request.module, LineShown) + " " +
                  gauge_not_held(request.gauge, held) + "; " + held_gauge_hint(held));
}

}  // namespace
#endif

int render_command(const RenderRequest& request) {
#if PANELSIM_HAVE_DRAW
  namespace fs = std::filesystem;
  const std::string& output = request.output;
  if (!names_png(output)) {
    std::cerr << "panelsim: " << output << ": render writes PNG pictures only; name the file .png\n";
    return ExitUsage;
  }
  Plan plan;
  // Messages name the gauge as the command line did.
  const std::string gauge = request.gauge.empty() ? fs::path(request.module).stem().string() : request.gauge;
  plan.gauges.push_back({gauge, "gauge", 0, 0, request.module, request.gauge});
  for (const std::string& s : request.settings) add_setting(plan, s);
  if (!request.clicks.empty()) {
    plan.steps.push_back(UpdateStep{1});
    for (const std::string& c : request.clicks) {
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
  plan.steps.push_back(UpdateStep{request.updates});
  plan.steps.push_back(FrameStep{"render"});
  ModuleSearch search;
  search.paths["gauge"] = request.module;
  PlanHooks hooks;
  hooks.opener = runner::runner_opener(request.runner);
  hooks.not_held = [&](const PlanGauge&, const std::vector<std::string>& held) { refuse_unheld(request, held); };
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
      // the command line's --gauge, --set or --click
      on_fault<PlanError>(ExitUsage, [] { return std::string("panelsim: "); }),
      on_fault<LimitError>(ExitBadScenario, [&] { return request.module + ": "; }),
      on_fault<std::exception>(ExitOutput));  // the picture: "FILE: reason"
#else
  (void)request;
  std::cerr << "panelsim: this build has no drawing library\n";
  return ExitUsage;
#endif
}

}  // namespace panelsim
