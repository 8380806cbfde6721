#include "commands.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "describe.h"
#include "exit_codes.h"
#include "module_error.h"

namespace panelsim {

std::string ModuleSearch::resolve(const std::string& module) const {
  auto it = paths.find(module);
  if (it != paths.end()) return it->second;
  const std::string found = find_module(module, directories.empty() ? std::vector<std::string>{"."} : directories);
  if (found.empty()) throw ModuleError(module, "no such module in the module search path");
  return found;
}

int info_command(const std::string& module_path) {
  try {
    Trace trace;
    Panel panel(trace);
    PanelGauge& gauge = panel.add_gauge("gauge", module_path);
    panel.start();
    std::cout << describe_gauge(gauge.module());
    panel.stop();
    return ExitOk;
  } catch (const ModuleError& e) {
    std::cerr << e.what() << "\n";
    return ExitModuleFault;
  }
}

Plan load_plan(const std::string& path) {
  std::ifstream in(path, std::ios::binary);  // bytes: text mode would end a plan at a byte 0x1A
  if (!in) throw PlanError(path + ":1: cannot read the plan");
  return read_plan(in, path);
}

int run_plan_command(const Plan& plan, const ModuleSearch& search, const std::string& trace_path,
                     const PlanHooks& extra) {
  std::ofstream out(trace_path, std::ios::binary);
  if (!out) {
    std::cerr << trace_path << ": cannot write the trace\n";
    return ExitOutput;
  }
  try {
    Trace trace(&out);
    PlanHooks hooks = extra;
    hooks.resolve_module = [&](const std::string& m) { return search.resolve(m); };
    run_plan(plan, trace, hooks);
  } catch (const ModuleError& e) {
    std::cerr << e.what() << "\n";
    return ExitModuleFault;
  }
  out.close();
  if (!out) {
    std::cerr << trace_path << ": cannot write the trace\n";
    return ExitOutput;
  }
  return ExitOk;
}

}  // namespace panelsim
