/*
 * Finds modules by name, prints one module's records, and runs plans into trace files. The
 * commands do their work inside run_command, so the listed faults become a stderr line and an exit
 * status while others propagate. A plan run looks up its module names through the caller's search.
 */
#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "cli/command_faults.h"
#include "cli/exit_codes.h"
#include "core/describe.h"
#include "core/module_error.h"

namespace panelsim {

std::string ModuleSearch::resolve(const std::string& module) const {
  // A --module pair wins over the folders, and its path is returned without a look at the file.
  auto it = paths.find(module);
  if (it != paths.end()) return it->second;
  const std::vector<std::string> dirs = directories.empty() ? std::vector<std::string>{"."} : directories;
  const std::string found = find_module(module, dirs);
  if (!found.empty()) return found;
  std::string names, folders;
  for (const std::string& n : module_file_names(module)) names += (names.empty() ? "" : ", ") + n;
  // An empty folder name is shown as ".", so the message has no blank entry.
  for (const std::string& d : dirs) folders += (folders.empty() ? "" : ", ") + (d.empty() ? std::string(".") : d);
  throw ModuleNotFound("no module " + module + ": looked for " + names + " in " + folders +
                       " (give its folder with --module-dir, or its file with --module " + module + "=PATH)");
}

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

Plan load_plan(const std::string& path) {
  std::ifstream in(path, std::ios::binary);  // bytes: text mode would end a plan at a byte 0x1A
  if (!in) throw PlanError(path + ":1: cannot read the plan");
  return read_plan(in, path);
}

int run_plan_command(const Plan& plan, const ModuleSearch& search, const std::string& trace_path,
                     const PlanHooks& extra, bool every_visible) {
  const auto cannot_write = [&] {
    std::cerr << trace_path << ": cannot write: " << std::strerror(errno) << "\n";
    return ExitOutput;
  };
  // Opened first, so a path that cannot be written fails before the plan runs.
  std::ofstream out(trace_path, std::ios::binary);
  if (!out) return cannot_write();
  const int status = run_command(
      [&] {
        Trace trace(&out);
        trace.observer = extra.row;
        trace.every_visible = every_visible;
        // extra is const, so a copy takes the resolver and the check flag, replacing the caller's
        // values for those two.
        PlanHooks hooks = extra;
        hooks.resolve_module = [&](const std::string& m) { return search.resolve(m); };
        hooks.check = true;
        run_plan(plan, trace, hooks);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault), on_fault<PlanError>(ExitBadScenario));
  if (status != ExitOk) return status;
  // Buffered rows may fail only on close, so the stream is tested after it.
  out.close();
  return out ? ExitOk : cannot_write();
}

}  // namespace panelsim
