/*
 * Works out where a server for a given runner command would listen and borrows a runner from it.
 * The socket's name comes from a hash of the command in whole paths, inside a folder that must
 * belong to this user. Borrowing is one exchange: the current folder goes out, and a process id
 * with three descriptors comes back. When any step fails the caller gets no runner.
 */
#include "runner/served_runner.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "runner/unix_message.h"

namespace panelsim::runner {
namespace {

// How long a command waits for a server's answer before it starts its own runner.
constexpr int AnswerMs = 2000;

// Returns the first problem found, or an empty text. lstat does not follow a symbolic link, so a
// link is refused as not a folder; mode 0700 passes the mask and 0750 does not.
std::string safe_folder_problem(const std::string& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return folder + " cannot be made";
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (st.st_uid != geteuid()) return folder + " belongs to another user";
  if ((st.st_mode & 077) != 0) return folder + " is open to other users";
  return "";
}

// FNV-1a over what makes two runners alike.
std::string key_of(const RunnerCommand& command) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&](const std::string& text) {
    // The zero byte is hashed too, so that "ab", "c" and "a", "bc" do not feed in the same bytes.
    for (unsigned char c : text + '\0') h = (h ^ c) * 0x100000001b3ull;
  };
  const RunnerCommand whole = from_anywhere(command);
  add(whole.child.program);
  for (const std::string& a : whole.child.args) add(a);
  for (const std::string& e : whole.child.env) add(e);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::string folder_for_user() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') return std::string(runtime) + "/panelsim";
  return "/tmp/panelsim-" + std::to_string(geteuid());
}

}  // namespace

RunnerCommand from_anywhere(RunnerCommand command) {
  std::error_code ec;
  const std::string runner = std::filesystem::weakly_canonical(std::filesystem::absolute(command.runner, ec), ec);
  const std::string program = std::filesystem::absolute(command.child.program, ec);
  // The arguments are compared with the runner as it was given, so command.runner may be replaced
  // only at the end.
  for (std::string& a : command.child.args) {
    if (a == command.runner) a = runner;
  }
  if (command.child.program == command.runner)
    command.child.program = runner;
  else
    command.child.program = program;
  command.runner = runner;
  return command;
}

ServedPlace served_place(const RunnerCommand& command) {
  ServedPlace place;
  const std::string folder = folder_for_user();
  // The result is not looked at: the folder usually exists already, and the check that follows
  // decides either way.
  mkdir(folder.c_str(), 0700);
  place.why = safe_folder_problem(folder);
  if (!place.why.empty()) return place;
  place.folder = folder;
  const std::string key = key_of(command);
  place.socket = folder + "/runner-" + key + ".sock";
  place.lock = folder + "/runner-" + key + ".lock";
  // A name as long as sun_path would leave no room for its terminating zero. Clearing the folder
  // makes connect_to_server give up at once.
  if (place.socket.size() >= sizeof(sockaddr_un{}.sun_path)) {
    place.why = place.socket + " is too long a name for a socket";
    place.folder.clear();
  }
  return place;
}

int connect_to_server(const ServedPlace& place) {
  if (place.folder.empty()) return -1;
  struct stat st {};
  if (lstat(place.socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) return -1;
  const int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  place.socket.copy(address.sun_path, sizeof address.sun_path - 1);
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !peer_is_this_user(s)) {
    close(s);
    return -1;
  }
  return s;
}

std::optional<LentChild> borrow_served_runner(const RunnerCommand& command) {
  const int s = connect_to_server(served_place(command));
  if (s < 0) return std::nullopt;
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  std::vector<int> fds;
  std::optional<std::string> answer;
  if (!ec && send_message(s, "take " + here)) answer = receive_message(s, AnswerMs, &fds);
  int pid = 0;
  // Descriptors that did arrive are closed here, since a partial answer is treated as none.
  if (!answer || std::sscanf(answer->c_str(), "lent %d", &pid) != 1 || pid <= 0 || fds.size() != 3) {
    for (int fd : fds) close(fd);
    close(s);
    return std::nullopt;
  }
  LentChild lent;
  lent.pipes = {pid, fds[0], fds[1], fds[2]};
  // On success the connection stays open and passes to the caller with the pipes.
  lent.keeper = s;
  return lent;
}

}  // namespace panelsim::runner
