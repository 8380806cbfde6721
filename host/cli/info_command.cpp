// panelsim info: a module's records as the host sees them, or a panel.cfg as read.
#include <iostream>

#include "cli/command_faults.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/describe.h"
#include "core/module_error.h"

#if !defined(_WIN32)
#include <filesystem>

#include "panel_cfg/panel_config.h"
#include "panel_cfg/panel_summary.h"
#include "runner/runner_client.h"
#endif

namespace panelsim {

int info_command(const std::string& module_path) {
  return run_command(
      [&] {
        std::cout << describe_module(module_path);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault));
}

#if !defined(_WIN32)
// Chooses by extension first, then by whether the module must run outside this process; a module
// that need not is handed to the one-argument overload.
int info_command(const std::string& module, const std::string& runner) {
  std::string extension = std::filesystem::path(module).extension().string();
  // Lower-cased so that PANEL.CFG counts as a panel too. The cast matters because tolower is
  // undefined for negative char values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".cfg") {
    return run_command(
        [&] {
          std::cout << describe_panel(load_panel_config(module));
          return ExitOk;
        },
        on_fault<PanelConfigError>(ExitBadScenario));
  }
  if (!runs_out_of_process(module)) return info_command(module);
  // The runner sends back the listing as text, and its ModuleError gives the same exit status as a
  // module opened here.
  return run_command(
      [&] {
        std::cout << runner::RunnerClient(runner, module).info(module);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault));
}
#endif

}  // namespace panelsim
