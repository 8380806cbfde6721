// A child process with its stdin and stdout on pipes, where every wait has a deadline: writes
// and reads give up at it, and the child is killed and reaped when it is done with or gone
// silent, with every process it started (it leads a process group of its own). What it says on
// stderr reaches the parent's stderr line by line (ErrorLines).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runner/error_lines.h"

namespace panelsim::runner {

using Clock = std::chrono::steady_clock;

// A child that could not be started, went silent past a deadline, or ended; what() says which.
struct ChildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The deadline passed with the child still silent.
struct ChildTimeout : ChildError {
  using ChildError::ChildError;
};

struct ChildCommand {
  std::string program;            // a path
  std::vector<std::string> args;  // after the program's name
  std::vector<std::string> env;   // NAME=VALUE, added to this process's environment
  std::string working_directory;  // "" for this process's
  bool operator==(const ChildCommand&) const = default;
};

// A started child as its parent holds it: its process id and this end of each of its pipes.
struct ChildPipes {
  pid_t pid = -1;
  int to_child = -1;    // its stdin
  int from_child = -1;  // its stdout
  int errors = -1;      // its stderr
};

// Starts the program with its stdin, stdout and stderr on pipes, leading a process group of its
// own; the pipes' ends here are close-on-exec. Throws ChildError when it cannot be started.
ChildPipes start_child(const ChildCommand& child);

// A child that another process started and lent to this one (a served runner): its pipes, and
// `keeper`, the connection to its parent, which says when it ended ("ended STATUS") and ends it
// on request ("kill") or when the connection closes.
struct LentChild {
  ChildPipes pipes;
  int keeper = -1;
};

class ChildProcess {
 public:
  // Throws ChildError when the program cannot be started.
  explicit ChildProcess(const ChildCommand& child);
  // Takes over a lent child and its pipes, as if started here.
  explicit ChildProcess(LentChild lent);
  // Kills the child unless it has been finished; always reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Throws ChildError when the child stops reading or the deadline passes.
  void write_all(const std::uint8_t* data, std::size_t size, Clock::time_point deadline);
  // Exactly `size` bytes; false at the end of the child's output before the first of them.
  // Throws ChildError at the deadline, or when the output ends inside them.
  bool read_exact(std::uint8_t* data, std::size_t size, Clock::time_point deadline);

  // Waits up to `grace` for the child to end, kills it if it has not, reaps it. Returns how it
  // ended: "exit status N", "killed by signal N".
  std::string finish(std::chrono::milliseconds grace);
  // After finish: the exit status, or -1 when it did not exit by itself.
  int exit_status() const { return exit_status_; }
  pid_t pid() const { return pid_; }

 private:
  void take(ChildPipes pipes);
  bool reaped(int options);
  bool lent_ended(int wait_ms, int& status);  // a lent child: its keeper's word that it ended
  void end_now();                             // SIGKILL, or for a lent child the keeper's doing
  void pass_errors();                         // on its own thread: the child's stderr to ours, capped

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  int errors_ = -1;  // the child's stderr
  int wake_ = -1;    // told when the child is reaped, for pass_errors
  int keeper_ = -1;  // for a lent child, the connection to its parent until it ended
  bool lent_ = false;
  std::thread error_thread_;
  bool done_ = false;
  int exit_status_ = -1;
  std::string ended_;
};

// Runs a program to its end, its output and errors to /dev/null, killed past `timeout`; true when it exited 0.
bool run_to_end(const ChildCommand& child, std::chrono::milliseconds timeout);

}  // namespace panelsim::runner
