// The native side of the runner: starts it, checks its Hello, sends one request at a time and
// waits a bounded time for each reply. Whatever goes wrong (no Wine, no runner, a runner that
// dies, a fault inside it, a garbled reply) is a ModuleError naming the module concerned.
// A runner that ended because a module called a host service that is not provided has already
// said so on stderr; this process then ends with the same status, as the in-process host does.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/child_process.h"
#include "runner/protocol.h"
#include "runner/runner_location.h"

namespace panelsim::runner {

struct Timeouts {
  std::chrono::milliseconds start{60000};  // Wine's start-up, once the prefix is there
  std::chrono::milliseconds reply{20000};  // a gauge's routines stuck in a loop
};

// PANELSIM_RUNNER_TIMEOUT (seconds) replaces the reply timeout; ModuleError, naming the
// variable, when it holds no number of seconds in range.
Timeouts timeouts_from_environment();

class RunnerClient {
 public:
  // `subject` names the module the first line of trouble is about. Throws ModuleError.
  RunnerClient(const std::string& runner, const std::string& subject, Timeouts timeouts = timeouts_from_environment());
  ~RunnerClient();  // Quit, then the runner is reaped (killed if it does not end)
  RunnerClient(const RunnerClient&) = delete;
  RunnerClient& operator=(const RunnerClient&) = delete;

  Loaded load(const std::string& path, const std::string& gauge);
  // Each part of the reports that comes ahead of the Synced goes to `part` as it comes. The
  // reports lie in this client's buffer until the next message is read.
  Synced sync(const Sync& request, const std::function<void(const ReportList&)>& part);
  std::string info(const std::string& path);

 private:
  template <typename Reply>
  Reply ask(const Message& request, const std::string& subject);
  void send(const Message& request, const std::string& subject);
  // The reply to `request`, when it is a `Reply` (else ModuleError, the Fault's when it is one).
  template <typename Reply>
  Reply answer(const Message& request, Message reply, const std::string& subject);
  // `silent`: what the line says when the time runs out ("gave no reply").
  Message receive(std::chrono::milliseconds timeout, const std::string& subject, const char* silent);
  [[noreturn]] void ended(const std::string& subject, const std::string& when);

  std::unique_ptr<ChildProcess> child_;
  std::string first_module_;
  std::chrono::milliseconds reply_timeout_;
  std::vector<std::uint8_t> body_;  // of the last reply: a Synced's reports lie in it until the next
};

}  // namespace panelsim::runner
