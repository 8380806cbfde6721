/*
 * Sends and receives one text per packet with sendmsg and recvmsg, carrying file descriptors as
 * SCM_RIGHTS control data. Sender and receiver share the same limits on text size and descriptor
 * count, so what one accepts fits the other's buffers. No state is kept between calls, and
 * failures come back as false or nullopt.
 */
#include "runner/unix_message.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace panelsim::runner {
namespace {

constexpr int MostFds = 4;

}  // namespace

bool send_message(int socket, std::string_view text, const std::vector<int>& fds) {
  if (text.size() > MaxUnixMessage || fds.size() > MostFds) return false;
  iovec io{const_cast<char*>(text.data()), text.size()};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MostFds)] = {};
  if (!fds.empty()) {
    m.msg_control = control;
    // The space includes alignment padding while cmsg_len does not: with 4-byte ints on 64-bit
    // Linux, one descriptor takes 24 and 20 bytes.
    m.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
    std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
  }
  for (;;) {
    // Without MSG_NOSIGNAL, a closed peer would raise SIGPIPE, which by default ends the process.
    const ssize_t n = sendmsg(socket, &m, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<std::size_t>(n) == text.size();
    if (errno != EINTR) return false;
  }
}

std::optional<std::string> receive_message(int socket, int wait_ms, std::vector<int>* fds) {
  pollfd p{socket, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&p, 1, wait_ms)) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return std::nullopt;
  std::string text(MaxUnixMessage, '\0');
  iovec io{text.data(), text.size()};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MostFds)] = {};
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  ssize_t n = 0;
  while ((n = recvmsg(socket, &m, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  // Received descriptors are already open in this process, so they are gathered even from a
  // truncated message; otherwise they would leak.
  std::vector<int> got;
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      got.push_back(fd);
    }
  }
  // A message cut short, or descriptors nobody asked for, are not kept.
  const bool whole = n > 0 && (m.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
  // Zero bytes counts as the peer being gone, so an empty text is never delivered.
  if (!whole || fds == nullptr) {
    for (int fd : got) close(fd);
    if (!whole) return std::nullopt;
  } else {
    fds->insert(fds->end(), got.begin(), got.end());
  }
  text.resize(static_cast<std::size_t>(n));
  return text;
}

bool peer_is_this_user(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel recorded these credentials when the sockets were connected; the peer's effective
  // user is compared.
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == geteuid();
}

}  // namespace panelsim::runner
