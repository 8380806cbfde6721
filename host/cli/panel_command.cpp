#include "cli/panel_command.h"

#include <memory>

#include "cli/command_faults.h"
#include "cli/exit_codes.h"
#include "core/module_error.h"
#include "core/plan_runner.h"
#include "draw/bmp_file.h"
#include "draw/png_writer.h"
#include "panel_cfg/panel_window.h"
#include "panel_cfg/window_painter.h"
#include "runner/runner_session.h"

namespace panelsim {
// Frame labels in scenarios are one word without '/'.
const std::string PanelCheckLabel = "/loaded";

int panel_command(const PanelRequest& request) {
  PanelWindowLayout layout;
  std::unique_ptr<WindowPainter> painter;
  const int laid_out = run_command(
      [&] {
        layout = lay_out_window(load_panel_config(request.config), request.window, request.gauge_dirs);
        painter = std::make_unique<WindowPainter>(layout);
        return ExitOk;
      },
      on_fault<PanelConfigError>(ExitBadScenario), on_fault<BitmapError>(ExitBadScenario, [&] {
        return request.config + ":" + std::to_string(layout.window.file_line) + ": file: ";
      }));
  if (laid_out != ExitOk) return laid_out;

  Plan plan;
  plan.gauges = window_gauges(layout);
  plan.steps.push_back(FrameStep{PanelCheckLabel});
  plan.steps.insert(plan.steps.end(), request.settings.begin(), request.settings.end());
  plan.steps.push_back(UpdateStep{request.updates});
  plan.steps.push_back(FrameStep{"panel"});

  PlanHooks hooks;
  hooks.opener = runner::runner_opener(request.runner);
  hooks.resolve_module = [](const std::string& path) { return path; };
  hooks.frame = [&](Panel& panel, const std::string& label) {
    if (label == PanelCheckLabel) return painter->check(panel);
    write_png(request.output, painter->draw(panel));
  };
  return run_command(
      [&] {
        Trace trace;
        run_plan(plan, trace, hooks);
        return ExitOk;
      },
      on_fault<PanelConfigError>(ExitBadScenario), on_fault<ModuleError>(ExitModuleFault),
      on_fault<PngError>(ExitOutput));
}

}  // namespace panelsim
