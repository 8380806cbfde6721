// The commands both builds of panelsim share; each returns an exit status and reports its
// failure as one line on stderr.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/plan_runner.h"

namespace panelsim {

struct ModuleSearch {
  std::map<std::string, std::string> paths;              // module name -> file, from --module NAME=PATH
  std::vector<std::string> directories;                  // searched in order, after `paths`
  std::string resolve(const std::string& module) const;  // throws ModuleError
};

// info MODULE: installs and initializes the gauge, prints its records, kills it.
int info_command(const std::string& module_path);

// Runs a plan and writes its trace (CSV) to `trace_path`; `every_visible` keeps the visible
// rows that repeat an element's last one.
int run_plan_command(const Plan& plan, const ModuleSearch& search, const std::string& trace_path,
                     const PlanHooks& extra = {}, bool every_visible = false);

// Reads a plan file; PlanError on a bad one.
Plan load_plan(const std::string& path);

}  // namespace panelsim
