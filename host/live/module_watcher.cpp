/*
 * Notices rewritten module files by their time and size and hands out copies of them to load. The
 * constructor takes each file's present stamp; look() compares against it and calls back once a
 * changed stamp is met again unaltered. private_copies() checks against the same stamp that the
 * file stayed put while it was copied. readable() turns the copies' paths in messages back into
 * names a user knows.
 */
#include "live/module_watcher.h"

#include <algorithm>

#include "core/module_error.h"

namespace panelsim {

namespace fs = std::filesystem;

ModuleWatcher::ModuleWatcher(const std::vector<LiveGauge>& gauges) {
  for (const LiveGauge& g : gauges) {
    WatchedModule module;
    module.gauge = g;
    module.copy = copies_.placement(g.path, g.gauge);
    modules_.push_back(std::move(module));
    const auto known = [&](const WatchedFile& f) { return f.path == g.path; };
    if (std::any_of(files_.begin(), files_.end(), known)) continue;
    WatchedFile file;
    file.path = g.path;
    // A file that cannot be read here gets the error values of these calls as its stamp instead of
    // an exception, so its later appearance counts as a change.
    std::error_code ec;
    file.seen_time = fs::last_write_time(g.path, ec);
    file.seen_size = fs::file_size(g.path, ec);
    files_.push_back(std::move(file));
  }
}

std::vector<std::string> ModuleWatcher::files() const {
  std::vector<std::string> paths;
  for (const WatchedFile& f : files_) paths.push_back(f.path);
  return paths;
}

void ModuleWatcher::look(const std::function<void(const std::string& path)>& load) {
  for (WatchedFile& file : files_) {
    std::error_code ec;
    const auto time = fs::last_write_time(file.path, ec);
    if (ec) continue;  // gone for now, perhaps being rewritten
    const auto size = fs::file_size(file.path, ec);
    if (ec) continue;
    // With stamps A, B, C, C at four looks, B and C each mark the file and the second C loads it.
    if (time != file.seen_time || size != file.seen_size) {
      file.seen_time = time;
      file.seen_size = size;
      file.changing = true;  // load once the writer is done
    } else if (file.changing) {
      // Cleared before the call, so a load that fails is not tried again until the stamp changes
      // once more.
      file.changing = false;
      load(file.path);
    }
  }
}

std::vector<std::string> ModuleWatcher::private_copies(const std::string& path) {
  const auto file = std::find_if(files_.begin(), files_.end(), [&](const WatchedFile& f) { return f.path == path; });
  // Copy numbers start at 0, so modules on copies 0, 0 and 1 need two files. A path that is not
  // watched gives 0 and is refused further down.
  std::size_t count = 0;
  for (const WatchedModule& m : modules_) {
    if (m.gauge.path == path) count = std::max(count, m.copy + 1);
  }
  std::vector<std::string> made;
  // Copies not handed out are removed at once, not left in the session's folder until its end.
  const auto refuse = [&](const std::string& why) {
    std::error_code gone;
    for (const std::string& copy : made) fs::remove_all(fs::path(copy).parent_path(), gone);
    throw ModuleError(path, why);
  };
  std::error_code ec;
  for (std::size_t i = 0; i < count; ++i) {
    made.push_back(copies_.copy(path, ec));
    if (ec) refuse("cannot be read: " + ec.message());
  }
  // A writer still at work: a copy may be half the file. The watcher sees the new stamp and
  // loads the file again once it holds still.
  const auto time = fs::last_write_time(path, ec);
  const auto size = fs::file_size(path, ec);
  const bool same = !ec && file != files_.end() && time == file->seen_time && size == file->seen_size;
  const auto whole = [&](const std::string& copy) {
    std::error_code copy_ec;
    return fs::file_size(copy, copy_ec) == size && !copy_ec;
  };
  if (!same || !std::all_of(made.begin(), made.end(), whole)) {
    refuse("changed while it was being copied");
  }
  return made;
}

std::string ModuleWatcher::readable(std::string what) const {
  for (const WatchedModule& module : modules_) {
    // An empty running name would be found at 0 for ever, hence the test before the search.
    for (std::size_t at; !module.running.empty() && (at = what.find(module.running)) != std::string::npos;) {
      what.replace(at, module.running.size(), module.gauge.path);
    }
  }
  if (copies_.folder().empty()) return what;
  // Drops the folder and the one below it: with the folder /tmp/s, "/tmp/s/2/asi.so" becomes
  // "asi.so".
  const std::string prefix = copies_.folder().string() + "/";
  for (std::size_t at; (at = what.find(prefix)) != std::string::npos;) {
    const std::size_t end = what.find('/', at + prefix.size());
    what.erase(at, end == std::string::npos ? what.size() - at : end + 1 - at);
  }
  return what;
}

}  // namespace panelsim
