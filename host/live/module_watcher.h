// The module files of a live panel, watched: a file rewritten is loaded again once it holds
// still (alike at two looks), always from a private copy, so a build rewriting the file never
// touches the code that runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panel_cfg/module_copies.h"

namespace panelsim {

struct LiveGauge {
  std::string name;
  std::string path;  // the module file
  int x = 0, y = 0;
  std::string gauge = {};  // the module's gauge of that name; "" for its first
};

struct WatchedModule {
  LiveGauge gauge;
  std::filesystem::file_time_type seen_time{};
  std::uintmax_t seen_size = 0;
  bool changing = false;  // changed at the last look; loaded once it holds still
  std::string running;    // the private copy in use ("" while off the panel)
  std::string error;      // why it is off the panel
};

class ModuleWatcher {
 public:
  // Each file as it is now counts as seen.
  explicit ModuleWatcher(const std::vector<LiveGauge>& gauges);

  std::vector<WatchedModule>& modules() { return modules_; }
  const std::vector<WatchedModule>& modules() const { return modules_; }

  // Looks at every file; `load` is called for each one that changed and has held still since.
  void look(const std::function<void(WatchedModule&)>& load);

  // A fresh private copy of the module's file. Throws ModuleError when the file cannot be read
  // or changed while it was copied.
  std::string private_copy(const WatchedModule& module);

  // `what` with each running copy named by its module's file, and other copies by their name.
  std::string readable(std::string what) const;

 private:
  std::vector<WatchedModule> modules_;
  ModuleCopies copies_{"panelsim-live", EarlierNames::WithoutProcess};
};

}  // namespace panelsim
