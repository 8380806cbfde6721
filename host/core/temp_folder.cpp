/*
 * Makes a uniquely named folder under a given parent and deletes it with its contents on
 * destruction. The constructor first sweeps the parent: remove_stale picks directories by prefix,
 * and stale reads the process id out of each name and asks running about it, or, off Windows, asks
 * mapped_by_a_process about a name that carries no id. The id put into the new folder's name is
 * what a later sweep parses back, so the name layout and the parse must change together.
 */
#include "core/temp_folder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace panelsim {
namespace fs = std::filesystem;
namespace {

int this_process() {
#if defined(_WIN32)
  return _getpid();
#else
  return getpid();
#endif
}

bool running(long pid) {
#if defined(_WIN32)
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  // A process handle is signalled once the process ends, so a zero wait that times out means it
  // still runs.
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
#else
  // Signal 0 only tests for the process; EPERM means it exists but may not be signalled. Zero and
  // negative ids would address process groups.
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#endif
}

#if !defined(_WIN32)
// A session maps the module copies it runs from its folder.

bool mapped_by_a_process(const fs::path& folder) {
  // The closing slash keeps a folder from matching a longer name that merely begins with its own.
  const std::string inside = folder.string() + "/";
  std::error_code ec;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", ec)) {
    const std::string pid = process.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream maps(process.path() / "maps");
    for (std::string line; std::getline(maps, line);) {
      if (line.find(inside) != std::string::npos) return true;
    }
  }
  return false;
}
#endif

// A folder is stale when its process has ended: PREFIX-PID-*, or one of the earlier naming.
bool stale(const std::string& name, const std::string& start, const fs::path& path, EarlierNames earlier) {
  const char* const after = name.c_str() + start.size();
  char* end = nullptr;
  const long pid = std::strtol(after, &end, 10);
  // With start "p-", the name "p-431-x" parses 431 and stops at the hyphen; "p-12ab34" stops at a
  // letter and falls through to the earlier naming.
  if (end != after && *end == '-') return !running(pid);
#if !defined(_WIN32)
  constexpr std::size_t Suffix = 6;  // mkdtemp's XXXXXX
  if (earlier == EarlierNames::WithoutProcess && name.size() == start.size() + Suffix &&
      name.find('-', start.size()) == std::string::npos) {
    return !mapped_by_a_process(path);
  }
#else
  (void)path, (void)earlier;
#endif
  return false;
}

// The folders PREFIX-* in `parent` whose process has ended.
void remove_stale(const fs::path& parent, const std::string& prefix, EarlierNames earlier) {
  std::error_code ec;
  const std::string start = prefix + "-";
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so a link to a directory has to be ruled out separately.
    if (name.compare(0, start.size(), start) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    if (stale(name, start, entry.path(), earlier)) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

TempFolder::TempFolder(const fs::path& parent, const std::string& prefix, EarlierNames earlier) {
  remove_stale(parent, prefix, earlier);
  const std::string base = (parent / (prefix + "-" + std::to_string(this_process()) + "-")).string();
#if defined(_WIN32)
  for (unsigned n = 0;; ++n) {
    path_ = base + std::to_string(GetTickCount()) + "-" + std::to_string(n);
    std::error_code ec;
    // An existing folder gives false without an error, so the next n is tried; a real error throws
    // at once.
    if (fs::create_directory(path_, ec)) return;
    if (ec || n > 100) throw std::runtime_error(path_.string() + ": cannot make the folder: " + ec.message());
  }
#else
  // mkdtemp overwrites the six X characters in place, so pattern holds the final name afterwards.
  std::string pattern = base + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(pattern + ": cannot make the folder: " + std::strerror(errno));
  }
  path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
  // The error code overload keeps a failed delete from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace panelsim
