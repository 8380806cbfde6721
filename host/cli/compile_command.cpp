// panelsim compile: a scenario written out as a plan, for either build to run.
#include <fstream>
#include <iostream>

#include "cli/command_faults.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "scenario/scenario.h"

namespace panelsim {

int compile_command(const std::string& scenario_path, const std::string& output) {
  return run_command(
      [&] {
        const Scenario scenario = load_scenario(scenario_path);
        std::ofstream out(output, std::ios::binary);
        if (out) out << write_plan(scenario.plan);
        if (out) out.close();
        if (!out) {
          std::cerr << output << ": cannot write: " << system_reason() << "\n";
          return ExitOutput;
        }
        return ExitOk;
      },
      on_fault<PlanError>(ExitBadScenario));
}

}  // namespace panelsim
