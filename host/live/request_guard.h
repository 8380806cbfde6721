// What the live server checks of a request before it reaches the panel: the head read within
// bounds, the page's address, and the session's token.
//
// Limits, and where each is kept: the head of a request (request line and headers) at most
// MaxHeadBytes in MaxHeadLines lines, whole within HeadTime of the connection's start (here:
// cpp-httplib 0.11 caps each line at 8 KiB but neither their number nor their time); a body
// of at most 16 KiB (cpp-httplib's payload limit); one request per connection; at most
// MostConnections at once, busy or waiting, past which a connection is answered 503 and
// closed (here, in the task queue given to cpp-httplib); every wait in slices, so that Ctrl-C
// ends the server within a slice whatever the clients do (here).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace panelsim {

inline constexpr std::size_t MaxHeadBytes = 16 * 1024;
inline constexpr std::size_t MaxHeadLines = 64;
inline constexpr auto HeadTime = std::chrono::seconds(3);
inline constexpr int MostConnections = 32;

// Follows a request's head as its bytes arrive.
class HeadScanner {
 public:
  enum class State { Reading, Whole, TooLong, TooManyLines };
  // The state after `size` more bytes; once Whole, later bytes (the body) are not looked at.
  State feed(const char* data, std::size_t size);
  State state() const { return state_; }

 private:
  State state_ = State::Reading;
  std::size_t bytes_ = 0, lines_ = 0;
  int ends_ = 0;  // of "\r\n\r\n" (or "\n\n") seen so far
};

// A fresh session token: 128 random bits as 32 hex digits.
std::string new_session_token();
// Whether two tokens are equal, in a time that does not depend on where they differ.
bool same_token(std::string_view a, std::string_view b);
// The value of cookie `name` in a Cookie header ("a=1; b=2"); "" when it has none.
std::string cookie_value(std::string_view header, std::string_view name);
// Whether a request's Host and Origin are this server's own: `address` and `port` (and
// localhost for a loopback address); an Origin may be absent.
bool own_address(const std::string& host, const std::string& origin, const std::string& address, int port);

}  // namespace panelsim
