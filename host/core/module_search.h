// Finding a gauge module's file from the name a plan, a scenario or a command line gives it.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace panelsim {

// No file for a module name; what() says where it was looked for.
struct ModuleNotFound : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Looks for MODULE as given, then MODULE with the gauge module extensions of this build
// (.so natively, then .gau in any case; .gau, .GAU, .dll on win32), in each directory in turn;
// the path found, or "" when there is none.
std::string find_module(const std::string& module, const std::vector<std::string>& directories);
// The file names find_module tries for MODULE in each directory.
std::vector<std::string> module_file_names(const std::string& module);

struct ModuleSearch {
  std::map<std::string, std::string> paths;              // module name -> file, from --module NAME=PATH
  std::vector<std::string> directories;                  // searched in order, after `paths`
  std::string resolve(const std::string& module) const;  // throws ModuleNotFound
};

}  // namespace panelsim
