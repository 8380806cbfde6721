// A runner's child as this process holds it: the helper thread that passes its stderr on takes
// none of the stop signals, which belong to the thread that waits for them (`panelsim live`
// blocks them everywhere but where it waits; a helper taking one ended the process at once).
#include "runner/child_process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace panelsim::runner {
namespace {

// The signals a thread of this process blocks, from its SigBlk line.
std::uint64_t blocked_by(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

// This process's stderr read from a pipe while it lives.
class StderrPipe {
 public:
  StderrPipe() {
    if (pipe(ends_) != 0) throw std::runtime_error("no pipe");
    saved_ = dup(2);
    dup2(ends_[1], 2);
  }
  ~StderrPipe() {
    dup2(saved_, 2);
    for (int fd : {saved_, ends_[0], ends_[1]}) close(fd);
  }
  // True once `text` has come, false after a minute without it.
  bool wait_for(const std::string& text) {
    std::string got;
    while (got.find(text) == std::string::npos) {
      pollfd p{ends_[0], POLLIN, 0};
      char buffer[256];
      if (poll(&p, 1, 60 * 1000) <= 0) return false;
      const ssize_t n = read(ends_[0], buffer, sizeof buffer);
      if (n <= 0) return false;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(ChildProcess, ItsHelperThreadTakesNoStopSignal) {
  StderrPipe errors;
  ChildProcess child({"/bin/sh", {"-c", "echo ready >&2; exec sleep 30"}, {}, ""});
  ASSERT_TRUE(errors.wait_for("ready\n")) << "the helper passed on nothing";  // it runs its loop
  const std::string self = std::to_string(syscall(SYS_gettid));
  int helpers = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    ++helpers;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
      EXPECT_NE(blocked_by(task.path()) & (std::uint64_t{1} << (s - 1)), 0u) << "signal " << s << ", thread " << task;
    }
  }
  EXPECT_GE(helpers, 1);
  child.finish(std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace panelsim::runner
