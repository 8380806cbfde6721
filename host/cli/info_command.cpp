// panelsim info: a module's records as the host sees them.
#include <iostream>

#include "cli/command_faults.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/describe.h"
#include "core/module_error.h"

#if !defined(_WIN32)
#include "runner/runner_client.h"
#endif

namespace panelsim {

int info_command(const std::string& module_path) {
  return run_command(
      [&] {
        Trace trace;
        Panel panel(trace);
        PanelGauge& gauge = panel.add_gauge("gauge", module_path);
        panel.start();
        std::cout << describe_gauge(gauge.module());
        panel.stop();
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault));
}

#if !defined(_WIN32)
int info_command(const std::string& module, const std::string& runner) {
  if (!runs_out_of_process(module)) return info_command(module);
  return run_command(
      [&] {
        std::cout << runner::RunnerClient(runner, module).info(module);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault));
}
#endif

}  // namespace panelsim
