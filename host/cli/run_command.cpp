// panelsim run: a plan run to its end, its trace written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli/command_faults.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/input_file.h"
#include "core/module_error.h"
#include "core/output_file.h"

#if !defined(_WIN32)
#include "runner/runner_ahead.h"
#include "runner/runner_session.h"
#endif

namespace panelsim {

Plan load_plan(const std::string& path) { return stream_plan_file(path); }

int run_plan_command(const Plan& plan, const ModuleSearch& search, const std::string& trace_path,
                     const PlanHooks& extra, bool every_visible) {
  const auto cannot_write = [&] {
    std::cerr << trace_path << ": cannot write: " << std::strerror(errno) << "\n";
    return ExitOutput;
  };
  // Under a name of its own until whole: a full disk leaves no trace cut mid-row.
  std::optional<OutputFile> file;
  try {
    file.emplace(trace_path);
  } catch (const std::runtime_error& e) {
    std::cerr << e.what() << "\n";
    return ExitOutput;
  }
  std::ofstream out(file->temp_path(), std::ios::binary);
  if (!out) return cannot_write();
  const int status = run_command(
      [&] {
        Trace trace(&out);
        trace.every_visible = every_visible;
        PlanHooks hooks = extra;
        hooks.resolve_module = [&](const std::string& m) { return search.resolve(m); };
        hooks.check = true;
        run_plan(plan, trace, hooks);
        if (extra.traced) extra.traced(trace);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault), on_fault<PlanError>(ExitBadScenario));
  // The rows up to a module's fault are whole, and tell what it did: kept as the trace.
  out.close();
  if (!out) return cannot_write();
  try {
    file->commit();
  } catch (const std::runtime_error& e) {
    std::cerr << e.what() << "\n";
    return ExitOutput;
  }
  return status;
}

#if !defined(_WIN32)
int run_file_command(const std::string& plan_path, const ModuleSearch& search, const std::string& trace_path,
                     const std::string& runner, bool every_visible) {
  return run_command(
      [&] {
        PlanHooks hooks;
        hooks.opener = runner::runner_opener(runner);
        // Wine starts while the rest of the plan is checked.
        const auto placed = [&](const Plan& p) { runner::start_runner_ahead(runner, p.gauges, search); };
        return run_plan_command(stream_plan_file(plan_path, placed), search, trace_path, hooks, every_visible);
      },
      on_fault<PlanError>(ExitBadScenario));
}
#endif

}  // namespace panelsim
