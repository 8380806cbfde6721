#include "live/module_watcher.h"

#include "core/module_error.h"

namespace panelsim {

namespace fs = std::filesystem;

ModuleWatcher::ModuleWatcher(const std::vector<LiveGauge>& gauges) {
  for (const LiveGauge& g : gauges) {
    WatchedModule module;
    module.gauge = g;
    std::error_code ec;
    module.seen_time = fs::last_write_time(g.path, ec);
    module.seen_size = fs::file_size(g.path, ec);
    modules_.push_back(std::move(module));
  }
}

void ModuleWatcher::look(const std::function<void(WatchedModule&)>& load) {
  for (WatchedModule& module : modules_) {
    std::error_code ec;
    const auto time = fs::last_write_time(module.gauge.path, ec);
    if (ec) continue;  // gone for now, perhaps being rewritten
    const auto size = fs::file_size(module.gauge.path, ec);
    if (ec) continue;
    if (time != module.seen_time || size != module.seen_size) {
      module.seen_time = time;
      module.seen_size = size;
      module.changing = true;  // load once the writer is done
    } else if (module.changing) {
      module.changing = false;
      load(module);
    }
  }
}

std::string ModuleWatcher::private_copy(const WatchedModule& module) {
  const std::string& path = module.gauge.path;
  std::error_code ec;
  const std::string copy = copies_.copy(path, ec);
  if (ec) throw ModuleError(path, "cannot be read: " + ec.message());
  // A writer still at work: the copy may be half the file. The watcher sees the new stamp and
  // loads the file again once it holds still.
  const auto time = fs::last_write_time(path, ec);
  const auto size = fs::file_size(path, ec);
  if (ec || time != module.seen_time || size != module.seen_size || fs::file_size(copy, ec) != size) {
    throw ModuleError(path, "changed while it was being copied");
  }
  return copy;
}

std::string ModuleWatcher::readable(std::string what) const {
  for (const WatchedModule& module : modules_) {
    for (std::size_t at; !module.running.empty() && (at = what.find(module.running)) != std::string::npos;) {
      what.replace(at, module.running.size(), module.gauge.path);
    }
  }
  if (copies_.folder().empty()) return what;
  const std::string prefix = copies_.folder().string() + "/";
  for (std::size_t at; (at = what.find(prefix)) != std::string::npos;) {
    const std::size_t end = what.find('/', at + prefix.size());
    what.erase(at, end == std::string::npos ? what.size() - at : end + 1 - at);
  }
  return what;
}

}  // namespace panelsim
