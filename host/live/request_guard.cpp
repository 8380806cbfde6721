/*
 * Checks a request in pieces that don't depend on each other: a scanner that finds the end of the
 * head, and plain functions for the token, the cookie and the address. The scanner keeps its
 * counts between calls, so a head may arrive split at any byte. Once it leaves Reading its state
 * is final, and further bytes are ignored.
 */
#include "live/request_guard.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

namespace panelsim {

HeadScanner::State HeadScanner::feed(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size && state_ == State::Reading; ++i) {
    const char c = data[i];
    // The byte is counted before it is looked at, so a head of exactly MaxHeadBytes passes and one
    // more byte fails, even if it would end the head.
    if (++bytes_ > MaxHeadBytes) {
      state_ = State::TooLong;
    } else if (c == '\n') {
      // A line ends; a second end with nothing but "\r" between is the blank line after the head.
      if (++ends_ >= 2) {
        state_ = State::Whole;
      } else if (++lines_ > MaxHeadLines) {
        state_ = State::TooManyLines;
      }
    } else if (c != '\r') {
      ends_ = 0;
    }
  }
  return state_;
}

std::string new_session_token() {
  std::random_device random;  // the system's source (/dev/urandom)
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    // Padding keeps leading zeros, so four parts make 32 digits whatever the numbers are.
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    token += part;
  }
  return token;
}

bool same_token(std::string_view a, std::string_view b) {
  // Two empty tokens don't match, so the "" that `cookie_value` gives for a missing cookie is
  // refused.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

std::string cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t end = std::min(header.find(';'), header.size());
    std::string_view pair = header.substr(0, end);
    header.remove_prefix(std::min(end + 1, header.size()));
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t eq = pair.find('=');
    // The split is at the first '=', so a value may itself contain one.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
  }
  return "";
}

bool own_address(const std::string& host, const std::string& origin, const std::string& address, int port) {
  const std::string at = ":" + std::to_string(port);
  // An IPv6 address needs brackets before the port: ::1 with port 8080 becomes [::1]:8080.
  std::vector<std::string> hosts{(address.find(':') != std::string::npos ? "[" + address + "]" : address) + at};
  if (address == "127.0.0.1" || address == "::1") hosts.push_back("localhost" + at);
  const auto known = [&](const std::string& h) { return std::find(hosts.begin(), hosts.end(), h) != hosts.end(); };
  if (!known(host)) return false;
  return origin.empty() || (origin.rfind("http://", 0) == 0 && known(origin.substr(7)));
}

}  // namespace panelsim
