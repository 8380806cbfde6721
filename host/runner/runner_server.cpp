/*
 * Runs a background process that lends out runners over a Unix socket. The starting command takes
 * the lock, prepares the prefix and listens before it forks, so failures up to there reach its
 * terminal; the child then loops around poll(), which signal handlers wake through a pipe. A
 * connection waits in asking_ until its one request is read, then becomes the keeper of a lent
 * runner, waits for the server's end, or is closed. A runner leaves lent_ when reap() has
 * collected its process, and the server ends once it is stopping and nothing is lent.
 */
#include "runner/runner_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runner/served_runner.h"
#include "runner/unix_message.h"

namespace panelsim::runner {
namespace {

using Clock = std::chrono::steady_clock;

// Written by the signal handlers, read by the server's loop.
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t stop_asked = 0;

// The pipe does not block: when it is full this byte is lost, but those already in it wake the
// loop. errno is restored because the interrupted code may be about to read it.
extern "C" void on_child(int) {
  const int saved = errno;
  (void)!write(wake_pipe[1], "c", 1);
  errno = saved;
}

extern "C" void on_stop(int) {
  stop_asked = 1;
  on_child(0);
}

// What identifies the runner's file: a rebuilt runner is not lent from before.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp stamp_of(const std::string& path) {
  struct stat st {};
  FileStamp s;
  if (stat(path.c_str(), &st) == 0) s = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  return s;
}

void close_pipes(const ChildPipes& p) {
  for (int fd : {p.to_child, p.from_child, p.errors}) {
    if (fd >= 0) close(fd);
  }
}

// The process is named beside its group, so it is killed even if no group bears its number.
// Collecting it is left to reap().
void end_group(pid_t pid) {
  kill(pid, SIGKILL);
  kill(-pid, SIGKILL);
}

// Holds one spare at most, beside the runners lent. An entry of lent_ outlives its connection
// until the process is collected, which keeps run() going and the pid from being reused while
// end_group() may still be aimed at it.
class RunnerServer {
 public:
  RunnerServer(RunnerCommand command, int listener, std::string socket, std::chrono::seconds idle)
      : command_(from_anywhere(std::move(command))), listener_(listener), socket_(std::move(socket)), idle_(idle) {}

  void run(const std::string& first_folder) {
    spare_ = start_spare(first_folder);
    idle_since_ = Clock::now();
    while (!(stopping_ && lent_.empty())) {
      if (stop_asked) stop();
      if (lent_.empty() && Clock::now() - idle_since_ >= idle_) stop();
      // stop() may just have been called; with nothing lent, the wait below would have no time
      // limit and perhaps nothing to end it.
      if (stopping_ && lent_.empty()) break;
      wait_for_something();
    }
    if (spare_) discard_spare();
    // The command waiting in stop_runner_server() takes this close as the sign that the server is
    // done.
    for (int c : stop_waiting_) close(c);
  }

 private:
  struct Spare {
    ChildPipes pipes;
    std::string folder;
    FileStamp runner;
  };

  std::optional<Spare> start_spare(const std::string& folder) {
    ChildCommand child = command_.child;
    child.working_directory = folder;
    try {
      return Spare{start_child(child), folder, stamp_of(command_.runner)};
    } catch (const ChildError&) {
      return std::nullopt;  // the command that asks for it starts its own, and says what is wrong
    }
  }

  void discard_spare() {
    end_group(spare_->pipes.pid);
    close_pipes(spare_->pipes);
    spare_.reset();
  }

  void wait_for_something() {
    std::vector<pollfd> fds{{wake_pipe[0], POLLIN, 0}};
    if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
    for (int c : asking_) fds.push_back({c, POLLIN, 0});
    for (const auto& [pid, keeper] : lent_) {
      if (keeper >= 0) fds.push_back({keeper, POLLIN, 0});
    }
    int timeout = -1;
    if (lent_.empty() && !stopping_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(idle_ - (Clock::now() - idle_since_));
      // With 900 s left poll() waits 60000 ms, with 0.4 s left 400, and past the limit 0; run()
      // then looks at the clock again.
      timeout = static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 60 * 1000)));
    }
    if (poll(fds.data(), fds.size(), timeout) <= 0) return;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == wake_pipe[0]) {
        char buffer[64];
        while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
        }
        reap();
      } else if (p.fd == listener_) {
        accept_one();
      } else if (is_asking(p.fd)) {
        answer(p.fd);
      } else {
        from_keeper(p.fd);
      }
    }
  }

  bool is_asking(int fd) const {
    for (int c : asking_) {
      if (c == fd) return true;
    }
    return false;
  }

  void accept_one() {
    // Close-on-exec keeps the connection out of runners started later, where a copy would hold it
    // open after the server closes it.
    const int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    if (!peer_is_this_user(c)) {
      close(c);
      return;
    }
    asking_.push_back(c);
  }

  void answer(int c) {
    // Taken out first, since stop() closes whatever is still in asking_ and a connection that asks
    // to stop must outlive that.
    std::erase(asking_, c);
    const std::optional<std::string> request = receive_message(c, 0);
    if (request && request->rfind("take /", 0) == 0 && !stopping_) {
      // Cutting 5 characters keeps the slash: "take /home/a" gives "/home/a".
      lend(c, request->substr(5));
    } else if (request && *request == "stop") {
      send_message(c, "stopping " + std::to_string(lent_.size()));
      stop_waiting_.push_back(c);
      stop();
    } else {
      close(c);
    }
  }

  // The spare when it is fit for the folder, else a runner started for it; then the next spare.
  void lend(int c, const std::string& folder) {
    if (spare_ && (spare_->folder != folder || !(spare_->runner == stamp_of(command_.runner)))) discard_spare();
    std::optional<Spare> lent = spare_ ? std::move(spare_) : start_spare(folder);
    // A moved-from optional still counts as full, so it is emptied here; otherwise the lent runner
    // would also pass for the spare.
    spare_.reset();
    if (!lent) {
      close(c);
      return;
    }
    const ChildPipes& p = lent->pipes;
    if (send_message(c, "lent " + std::to_string(p.pid), {p.to_child, p.from_child, p.errors})) {
      lent_[p.pid] = c;
    } else {
      end_group(p.pid);
      lent_[p.pid] = -1;
      close(c);
    }
    // A command that was sent these has its own copies; an input end left open here would keep the
    // runner from seeing end of input.
    close_pipes(p);
    spare_ = start_spare(folder);
  }

  void from_keeper(int keeper) {
    pid_t pid = -1;
    for (const auto& [p, k] : lent_) {
      if (k == keeper) pid = p;
    }
    if (pid < 0) return;
    const std::optional<std::string> word = receive_message(keeper, 0);
    if (word && *word != "kill") return;
    // Asked to, or its command is gone: nobody else may use it.
    end_group(pid);
    // After "kill" the connection stays, for reap() to send the exit status on. A closed one is
    // dropped, as poll() would report it again at once.
    if (!word) {
      close(keeper);
      lent_[pid] = -1;
    }
  }

  void reap() {
    int status = 0;
    pid_t pid = 0;
    // Several children may have ended behind one signal, so this goes on until none is left to
    // collect.
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
      kill(-pid, SIGKILL);  // what it left behind in its group
      if (spare_ && spare_->pipes.pid == pid) {
        close_pipes(spare_->pipes);  // it ended before anyone took it
        spare_.reset();
        continue;
      }
      const auto found = lent_.find(pid);
      if (found == lent_.end()) continue;
      if (found->second >= 0) {
        // The raw wait status goes, not the exit code: on Linux, exit code 1 is sent as 256 and an
        // end by SIGKILL as 9.
        send_message(found->second, "ended " + std::to_string(status));
        close(found->second);
      }
      lent_.erase(found);
      idle_since_ = Clock::now();
    }
  }

  // Refuses new work but leaves lent runners be; run() ends when the last is collected. Later
  // calls do nothing, so a signal, the idle limit and a request may all lead here.
  void stop() {
    if (stopping_) return;
    stopping_ = true;
    if (listener_ >= 0) {
      unlink(socket_.c_str());
      close(listener_);
      listener_ = -1;
    }
    for (int c : asking_) close(c);
    asking_.clear();
    if (spare_) discard_spare();
  }

  RunnerCommand command_;
  int listener_;
  std::string socket_;
  std::chrono::seconds idle_;
  Clock::time_point idle_since_;
  std::optional<Spare> spare_;
  std::map<pid_t, int> lent_;  // each runner lent, and its keeper connection (-1 once closed)
  std::vector<int> asking_;    // connections that have not said what they want
  std::vector<int> stop_waiting_;
  bool stopping_ = false;
};

int listen_at(const std::string& path) {
  const int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  unlink(path.c_str());  // one left by a server that did not end cleanly: the lock is ours
  // bind() makes the socket file under this mask, which leaves group and others no rights; the
  // mask is process-wide, so it is put back at once.
  const mode_t mask = umask(077);
  const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  umask(mask);
  if (!bound || listen(s, 16) != 0) {
    close(s);
    return -1;
  }
  return s;
}

void become_background() {
  setsid();
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd : {0, 1, 2}) dup2(null, fd);
  if (null > 2) close(null);
  // The pipe must exist before the handlers that write to it are set.
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) _exit(1);
  struct sigaction a {};
  a.sa_handler = on_child;
  a.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &a, nullptr);
  a.sa_handler = on_stop;
  a.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &a, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

std::string seconds_text(std::chrono::seconds s) {
  if (s.count() % 60 == 0) return std::to_string(s.count() / 60) + " min";
  return std::to_string(s.count()) + " s";
}

}  // namespace

int start_runner_server(const RunnerCommand& command, std::chrono::seconds idle) {
  const ServedPlace place = served_place(command);
  if (place.folder.empty()) {
    std::cerr << "panelsim runner: cannot serve " << command.runner << ": " << place.why << "\n";
    return 1;
  }
  const int lock = open(place.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) {
    std::cerr << "panelsim runner: cannot serve: cannot open " << place.lock << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    std::cout << "panelsim runner: " << command.runner << " is served already (" << place.socket << ")\n";
    return 0;
  }
  try {
    prepare_wine_prefix(command);
  } catch (const ChildError& e) {
    std::cerr << "panelsim runner: " << command.runner << ": " << e.what() << "\n";
    return 1;
  }
  // Listening before the fork lets a command connect as soon as this one returns, even if the
  // child has not yet reached its loop.
  const int listener = listen_at(place.socket);
  if (listener < 0) {
    std::cerr << "panelsim runner: cannot serve at " << place.socket << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  std::cout.flush();
  const pid_t pid = fork();
  if (pid < 0) {
    std::cerr << "panelsim runner: cannot start the server: " << std::strerror(errno) << "\n";
    return 1;
  }
  if (pid == 0) {
    become_background();
    RunnerServer(command, listener, place.socket, idle).run(here);
    close(lock);  // the next --serve may start only now
    _exit(0);
  }
  close(listener);
  // The lock belongs to the open file, which the forked child shares, so it holds after the parent
  // closes its copy.
  close(lock);
  std::cout << "panelsim runner: serving " << command.runner << " (process " << pid << ", " << place.socket
            << "), until " << seconds_text(idle) << " without a command or panelsim runner --stop\n";
  return 0;
}

int stop_runner_server(const RunnerCommand& command) {
  const ServedPlace place = served_place(command);
  const auto none = [&] {
    std::cout << "panelsim runner: " << command.runner << " is not served\n";
    return 0;
  };
  const int s = connect_to_server(place);
  if (s < 0) return none();
  std::optional<std::string> answer;
  if (send_message(s, "stop")) answer = receive_message(s, 5000);
  int lent = -1;
  // A reply "stopping 2" sets lent to 2; one without a number counts as no answer.
  if (!answer || std::sscanf(answer->c_str(), "stopping %d", &lent) != 1) {
    close(s);
    std::cerr << "panelsim runner: the server at " << place.socket << " did not answer\n";
    return 1;
  }
  if (lent > 0) {
    std::cout << "panelsim runner: stopping; " << lent << " runner(s) still lent end with their commands\n";
  } else {
    receive_message(s, 10000);  // the server closes the connection as it ends
    std::cout << "panelsim runner: stopped serving " << command.runner << "\n";
  }
  close(s);
  return 0;
}

}  // namespace panelsim::runner
