#include "runner/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runner/unix_message.h"

extern char** environ;

namespace panelsim::runner {
namespace {

// Children still running, so that Ctrl-C or a termination signal takes them along.
constexpr int MaxChildren = 8;
std::atomic<pid_t> running[MaxChildren];

void remember(pid_t pid) {
  for (auto& slot : running) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, pid)) return;
  }
}

void forget(pid_t pid) {
  for (auto& slot : running) {
    pid_t mine = pid;
    if (slot.compare_exchange_strong(mine, 0)) return;
  }
}

extern "C" void end_children(int signal_number) {
  for (auto& slot : running) {
    const pid_t pid = slot.load();
    if (pid > 0) kill(pid, SIGKILL);
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void install_signal_handlers() {
  static const bool installed = [] {
    signal(SIGPIPE, SIG_IGN);  // a child that has gone shows as a failed write instead
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction previous {};
      sigaction(s, nullptr, &previous);
      if (previous.sa_handler == SIG_DFL) signal(s, end_children);
    }
    return true;
  }();
  (void)installed;
}

// A helper thread never takes a stop signal: it goes to the thread that waits for it
// (`panelsim live` stops in order) or runs the handler above. Taken by a helper, it would end
// the process at once, wherever the thread that waits for it was.
template <typename Work>
std::thread without_stop_signals(Work work) {
  sigset_t stop, before;
  sigemptyset(&stop);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, s);
  pthread_sigmask(SIG_BLOCK, &stop, &before);
  std::thread thread(std::move(work));
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000 * 1000));
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

pid_t spawn(const ChildCommand& child, int stdin_fd, int stdout_fd, int stderr_fd, int close_a, int close_b) {
  std::vector<std::string> argv_text{child.program};
  argv_text.insert(argv_text.end(), child.args.begin(), child.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& added : child.env) replaced = replaced || added.substr(0, added.find('=')) == name;
    if (!replaced) env_text.push_back(entry);
  }
  env_text.insert(env_text.end(), child.env.begin(), child.env.end());
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The child reports a failed exec through this pipe; it closes unused on success.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw ChildError(std::string("cannot make a pipe: ") + std::strerror(errno));
  const pid_t pid = fork();
  if (pid < 0) throw ChildError(std::string("cannot start a process: ") + std::strerror(errno));
  if (pid == 0) {
    setpgid(0, 0);  // a group of its own, so that what it starts ends with it
    close(report[0]);
    if (close_a >= 0) close(close_a);
    if (close_b >= 0) close(close_b);
    if (dup2(stdin_fd, 0) < 0 || dup2(stdout_fd, 1) < 0) _exit(127);
    if (stderr_fd >= 0 && dup2(stderr_fd, 2) < 0) _exit(127);
    if (stdin_fd > 2) close(stdin_fd);
    if (stdout_fd > 2) close(stdout_fd);
    if (!child.working_directory.empty() && chdir(child.working_directory.c_str()) != 0) _exit(127);
    execve(child.program.c_str(), argv.data(), envp.data());
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  setpgid(pid, pid);  // as the child does, whichever runs first
  close(report[1]);
  int error = 0;
  const ssize_t got = read(report[0], &error, sizeof error);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    waitpid(pid, nullptr, 0);
    throw ChildError("cannot run " + child.program + ": " + std::strerror(error));
  }
  return pid;
}

}  // namespace

ChildPipes start_child(const ChildCommand& child) {
  install_signal_handlers();
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw ChildError(std::string("cannot make a pipe: ") + std::strerror(errno));
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]), close(in[1]);
    throw ChildError(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    throw ChildError(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  ChildPipes pipes;
  try {
    pipes.pid = spawn(child, in[0], out[1], err[1], in[1], out[0]);
  } catch (...) {
    close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    throw;
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  pipes.to_child = in[1];
  pipes.from_child = out[0];
  pipes.errors = err[0];
  return pipes;
}

ChildProcess::ChildProcess(const ChildCommand& child) { take(start_child(child)); }

ChildProcess::ChildProcess(LentChild lent) {
  install_signal_handlers();
  keeper_ = lent.keeper;
  lent_ = true;
  take(lent.pipes);
}

void ChildProcess::take(ChildPipes pipes) {
  pid_ = pipes.pid;
  remember(pid_);
  to_child_ = pipes.to_child;
  from_child_ = pipes.from_child;
  errors_ = pipes.errors;
  wake_ = eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) {
    const std::string why = std::strerror(errno);
    finish(std::chrono::milliseconds(0));  // no thread yet: it is ended and reaped
    throw ChildError("cannot make an event: " + why);
  }
  error_thread_ = without_stop_signals([this] { pass_errors(); });
  fcntl(to_child_, F_SETFL, fcntl(to_child_, F_GETFL) | O_NONBLOCK);
  fcntl(from_child_, F_SETFL, fcntl(from_child_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() { finish(std::chrono::milliseconds(0)); }

void ChildProcess::write_all(const std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const ssize_t n = write(to_child_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) throw ChildError("it stopped reading");
    pollfd p{to_child_, POLLOUT, 0};
    const int ready = poll(&p, 1, milliseconds_until(deadline));
    if (ready == 0) throw ChildTimeout("it stopped taking requests");
    if (ready > 0 && (p.revents & (POLLERR | POLLHUP)) != 0) throw ChildError("it stopped reading");
  }
}

bool ChildProcess::read_exact(std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(from_child_, data + got, size - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) {
      if (got == 0) return false;
      throw ChildError("its reply was cut short");
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) throw ChildError(std::string("its output cannot be read: ") + std::strerror(errno));
    // Wait in slices, so a child that died while something else holds its output open is
    // noticed too.
    for (;;) {
      const int slice = std::min(milliseconds_until(deadline), 200);
      pollfd p{from_child_, POLLIN, 0};
      const int ready = poll(&p, 1, slice);
      if (ready > 0) break;
      if (ready < 0 && errno != EINTR) throw ChildError(std::string("cannot wait for it: ") + std::strerror(errno));
      if (reaped(WNOHANG)) {
        if (got == 0) return false;
        throw ChildError("its reply was cut short");
      }
      if (Clock::now() >= deadline) throw ChildTimeout("it gave no reply");
    }
  }
  return true;
}

void ChildProcess::pass_errors() {
  ErrorLines lines;
  const auto pass = [](const std::string& text) {
    if (!text.empty()) (void)!::write(2, text.data(), text.size());
  };
  char buffer[4096];
  // Once the child is reaped (the wake), what is in the pipe is passed (at most a pipe's worth)
  // and no more is waited for: a process it started (Wine's services) may hold the pipe open
  // for long after.
  bool woken = false;
  std::size_t after_wake = 0;  // bytes read since
  for (;;) {
    pollfd p[2] = {{errors_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = poll(p, woken ? 1 : 2, woken ? 0 : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (woken && ready == 0)) return pass(lines.finish());
    if (!woken && (p[1].revents & POLLIN) != 0) {
      woken = true;
      continue;
    }
    const ssize_t n = read(errors_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return pass(lines.finish());
    pass(lines.feed(std::string_view(buffer, static_cast<std::size_t>(n))));
    if (woken && (after_wake += static_cast<std::size_t>(n)) >= 64 * 1024) return pass(lines.finish());
  }
}

bool ChildProcess::reaped(int options) {
  if (done_) return true;
  int status = 0;
  if (keeper_ >= 0) {
    if (!lent_ended(options == WNOHANG ? 0 : -1, status)) return false;
  } else if (waitpid(pid_, &status, options) != pid_) {
    return false;
  }
  done_ = true;
  forget(pid_);
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ended_ = describe_status(status);
  return true;
}

bool ChildProcess::lent_ended(int wait_ms, int& status) {
  const std::optional<std::string> word = receive_message(keeper_, wait_ms);
  if (word && word->rfind("ended ", 0) == 0) {
    status = std::atoi(word->c_str() + 6);
  } else if (word || wait_ms == 0) {
    return false;
  } else {
    // The keeper is gone: whether the child ended, and how, is not known.
    status = W_EXITCODE(255, 0);
  }
  close(keeper_);
  keeper_ = -1;
  return true;
}

void ChildProcess::end_now() {
  if (keeper_ >= 0) {
    send_message(keeper_, "kill");
  } else {
    kill(pid_, SIGKILL);
  }
}

std::string ChildProcess::finish(std::chrono::milliseconds grace) {
  if (to_child_ >= 0) close(to_child_), to_child_ = -1;
  if (pid_ > 0 && !done_) {
    // Fine slices: a runner told to quit ends within a few milliseconds, which every command waits.
    const auto deadline = Clock::now() + grace;
    while (!reaped(WNOHANG) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done_) {
      end_now();
      reaped(0);
    }
  }
  // Whatever it started and left behind in its group (a lent child's keeper does this).
  if (pid_ > 0 && !lent_) kill(-pid_, SIGKILL);
  if (from_child_ >= 0) close(from_child_), from_child_ = -1;
  if (error_thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    error_thread_.join();
  }
  if (errors_ >= 0) close(errors_), errors_ = -1;
  if (wake_ >= 0) close(wake_), wake_ = -1;
  return ended_;
}

bool run_to_end(const ChildCommand& child, std::chrono::milliseconds timeout) {
  install_signal_handlers();
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int null_out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = -1;
  try {
    pid = spawn(child, null_in, null_out, null_out, -1, -1);
  } catch (const ChildError&) {
    close(null_in), close(null_out);
    return false;
  }
  close(null_in), close(null_out);
  remember(pid);
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  pid_t r = 0;
  // Slices that grow: a program that returns at once (a server that forks itself off) is not
  // waited on for longer than it takes.
  std::chrono::milliseconds slice{1};
  while ((r = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(slice);
    slice = std::min(slice * 2, std::chrono::milliseconds(20));
  }
  if (r == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  forget(pid);
  return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace panelsim::runner
