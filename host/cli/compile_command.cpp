// panelsim compile: a scenario written out as a plan, for either build to run.

#include "cli/command_faults.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/output_file.h"
#include "scenario/scenario.h"

namespace panelsim {

int compile_command(const std::string& scenario_path, const std::string& output) {
  return run_command(
      [&] {
        const Scenario scenario = stream_scenario(scenario_path);
        write_whole_file(output, [&](std::ostream& out) { write_plan(out, scenario.plan); });
        return ExitOk;
      },
      on_fault<PlanError>(ExitBadScenario), on_fault<std::runtime_error>(ExitOutput));
}

}  // namespace panelsim
