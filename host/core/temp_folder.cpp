#include "core/temp_folder.h"

#include <cerrno>
#include <cstring>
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
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
#else
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#endif
}

// Folders PREFIX-PID-* in `parent` whose process has ended.
void remove_stale(const fs::path& parent, const std::string& prefix) {
  std::error_code ec;
  const std::string start = prefix + "-";
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, start.size(), start) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + start.size(), &end, 10);
    if (end == name.c_str() + start.size() || *end != '-' || running(pid)) continue;
    fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

TempFolder::TempFolder(const fs::path& parent, const std::string& prefix) {
  remove_stale(parent, prefix);
  const std::string base = (parent / (prefix + "-" + std::to_string(this_process()) + "-")).string();
#if defined(_WIN32)
  for (unsigned n = 0;; ++n) {
    path_ = base + std::to_string(GetTickCount()) + "-" + std::to_string(n);
    std::error_code ec;
    if (fs::create_directory(path_, ec)) return;
    if (ec || n > 100) throw std::runtime_error(path_.string() + ": cannot make the folder: " + ec.message());
  }
#else
  std::string pattern = base + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(pattern + ": cannot make the folder: " + std::strerror(errno));
  }
  path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace panelsim
