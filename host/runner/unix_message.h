// Messages over a local (AF_UNIX) sequenced-packet socket: each one short text, sent and
// received whole, with file descriptors passed alongside when it carries any. The served
// runner and the commands it lends runners to talk so (runner_server.h, served_runner.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelsim::runner {

// Past this a message is not one of ours.
inline constexpr std::size_t MaxUnixMessage = 8192;

// False when the peer is gone or the socket refuses it.
bool send_message(int socket, std::string_view text, const std::vector<int>& fds = {});

// The next message within `wait_ms` (-1: no limit); nullopt when the peer is gone, the time ran
// out, or what came is no message of ours. Descriptors that came with it are appended to `fds`
// (close-on-exec); without `fds` they are closed.
std::optional<std::string> receive_message(int socket, int wait_ms, std::vector<int>* fds = nullptr);

// True when the process at the other end of `socket` runs as this process's user.
bool peer_is_this_user(int socket);

}  // namespace panelsim::runner
