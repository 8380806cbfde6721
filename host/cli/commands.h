// The panelsim commands, one file each; each returns an exit status and reports its failure as
// one line on stderr. info and run are in both builds, the rest are native (panel_command.h and
// live_command.h take their requests whole).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/module_search.h"
#include "core/plan_runner.h"

namespace panelsim {

// info MODULE: installs and initializes the gauge, prints its records, kills it.
int info_command(const std::string& module_path);
// The same for any module: a 32-bit one's records listed by the runner (native).
int info_command(const std::string& module, const std::string& runner);

// Runs a plan and writes its trace (CSV) to `trace_path`; `every_visible` keeps the visible
// rows that repeat an element's last one.
int run_plan_command(const Plan& plan, const ModuleSearch& search, const std::string& trace_path,
                     const PlanHooks& extra = {}, bool every_visible = false);
// A plan file, checked whole and then read step by step as it runs; PlanError on a bad one.
Plan load_plan(const std::string& path);
// run PLAN (native): the plan file's modules opened in this process or by the runner.
int run_file_command(const std::string& plan_path, const ModuleSearch& search, const std::string& trace_path,
                     const std::string& runner, bool every_visible);

// render MODULE: settings, clicks and updates, then the gauge drawn to `output` (PNG).
struct RenderRequest {
  std::string module;
  std::string gauge;  // the module's gauge of that name (any case); "" for its first
  std::vector<std::string> settings;
  long updates = 1;
  std::vector<std::string> clicks;
  std::string output;
  std::string runner;
};
int render_command(const RenderRequest& request);

// replay SCENARIO: frames, contact sheet, plan and trace in `dir`, and one line of counts;
// `frames_every` (when above 0) takes a frame every that many updates in place of the
// scenario's own `frames:`.
int replay_command(const std::string& scenario_path, const std::string& dir, const ModuleSearch& search,
                   const std::string& runner, bool every_visible, long frames_every = 0);

// compile SCENARIO: the plan written to `output`.
int compile_command(const std::string& scenario_path, const std::string& output);

// runner --serve (a runner kept started for the commands after it, ended after `idle` without one)
// or --stop.
int runner_command(bool serve, std::chrono::seconds idle, const std::string& runner);

}  // namespace panelsim
