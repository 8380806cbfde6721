// panelsim.exe, the 32-bit host: loads the real .gau modules and runs plans that the native
// tool compiled from scenarios. No drawing here, and no CLI11 or yaml-cpp for this target, so
// its few arguments are read by hand:
//
//   panelsim.exe info MODULE
//   panelsim.exe run PLAN -o TRACE.csv [--module NAME=PATH ...] [--module-dir DIR ...]
//   panelsim.exe runner        the native panelsim's runner, on stdin and stdout (runner/protocol.h)
#include <cstring>
#include <iostream>
#include <string>

#include "cli/command_faults.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/module_library.h"
#include "runner/runner_service.h"

namespace {

using namespace panelsim;

constexpr const char* Usage =
    "usage: panelsim --version\n"
    "       panelsim info MODULE\n"
    "       panelsim run PLAN -o TRACE.csv [--module NAME=PATH ...] [--module-dir DIR ...] [--every-visible]\n"
    "       panelsim runner    (started by the native panelsim: requests on stdin, replies on stdout)\n";

int usage(const std::string& why) {
  if (!why.empty()) std::cerr << "panelsim: " << why << "\n";
  std::cerr << Usage;
  return ExitUsage;
}

int run(int argc, char** argv) {
  std::string plan_path, trace_path;
  ModuleSearch search;
  bool every_visible = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "-o" && has_value) {
      trace_path = argv[++i];
    } else if (arg == "--module" && has_value) {
      const std::string pair = argv[++i];
      const auto eq = pair.find('=');
      if (eq == std::string::npos || eq == 0) return usage("--module wants NAME=PATH");
      search.paths[pair.substr(0, eq)] = pair.substr(eq + 1);
    } else if (arg == "--every-visible") {
      every_visible = true;
    } else if (arg == "--module-dir" && has_value) {
      search.directories.push_back(native_path(argv[++i]));
    } else if (plan_path.empty() && !arg.empty() && arg[0] != '-') {
      plan_path = arg;
    } else {
      return usage("unexpected argument " + arg);
    }
  }
  if (plan_path.empty() || trace_path.empty()) return usage("run wants a PLAN and -o TRACE.csv");
  return run_command(
      [&] {
        return run_plan_command(load_plan(native_path(plan_path)), search, native_path(trace_path), {}, every_visible);
      },
      on_fault<PlanError>(ExitBadScenario));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << Usage;
    return ExitOk;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "panelsim " PANELSIM_VERSION "\n";
    return ExitOk;
  }
  if (argc < 2) return usage("");
  const std::string command = argv[1];
  if (command == "info") {
    if (argc != 3) return usage("info wants one MODULE");
    return info_command(argv[2]);
  }
  if (command == "run") return run(argc, argv);
  if (command == "runner") {
    if (argc != 2) return usage("runner takes no arguments");
    return runner::serve(stdin, stdout);
  }
  return usage("unknown command " + command);
}
