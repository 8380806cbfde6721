// panelsim runner --serve | --stop: a runner kept started between commands (runner_server.h).
#include <iostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "runner/runner_location.h"
#include "runner/runner_server.h"

namespace panelsim {

int runner_command(bool serve, std::chrono::seconds idle, const std::string& runner) {
  runner::RunnerCommand command;
  try {
    // locate_runner throws when it fails, so neither start nor stop is attempted without a
    // command.
    command = runner::locate_runner(runner);
  } catch (const runner::ChildError& e) {
    std::cerr << "panelsim runner: " << e.what() << "\n";
    return ExitModuleFault;
  }
  // idle matters only when serving. Whatever nonzero status either call gives, the caller sees
  // ExitModuleFault, as for a runner that was not located.
  const int status = serve ? runner::start_runner_server(command, idle) : runner::stop_runner_server(command);
  return status == 0 ? ExitOk : ExitModuleFault;
}

}  // namespace panelsim
