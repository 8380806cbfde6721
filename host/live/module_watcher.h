// The module files of a live panel, watched: a file rewritten is loaded again once it holds
// still (alike at two looks), always from private copies, so a build rewriting the file never
// touches the code that runs. The gauges of one module file share one loaded copy of it, as
// the simulator loads a module once for all its gauges; a gauge placed again runs from a
// further copy (ModuleCopies::placement).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/module_copies.h"

namespace panelsim {

struct LiveGauge {
  std::string name;
  std::string path;  // the module file
  int x = 0, y = 0;
  std::string gauge = {};  // the module's gauge of that name; "" for its first
};

struct WatchedModule {
  LiveGauge gauge;
  std::size_t copy = 0;  // the loaded copy of its file it runs from
  std::string running;   // the private copy in use ("" while off the panel)
  std::string error;     // why it is off the panel
};

class ModuleWatcher {
 public:
  // Each file as it is now counts as seen.
  explicit ModuleWatcher(const std::vector<LiveGauge>& gauges);

  std::vector<WatchedModule>& modules() { return modules_; }
  const std::vector<WatchedModule>& modules() const { return modules_; }
  // The module files, each once, in the order their first gauge comes.
  std::vector<std::string> files() const;

  // Looks at every file; `load` is called for each one that changed and has held still since.
  void look(const std::function<void(const std::string& path)>& load);

  // Fresh private copies of a module file, one for each of its loaded copies (indexed by
  // WatchedModule::copy). Throws ModuleError when the file cannot be read or changed while it
  // was copied.
  std::vector<std::string> private_copies(const std::string& path);

  // `what` with each running copy named by its module's file, and other copies by their name.
  std::string readable(std::string what) const;

 private:
  struct WatchedFile {
    std::string path;
    std::filesystem::file_time_type seen_time{};
    std::uintmax_t seen_size = 0;
    bool changing = false;  // changed at the last look; loaded once it holds still
  };

  std::vector<WatchedModule> modules_;
  std::vector<WatchedFile> files_;
  ModuleCopies copies_{"panelsim-live", EarlierNames::WithoutProcess};
};

}  // namespace panelsim
