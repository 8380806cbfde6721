// The live server's checks of a request before it is routed, over any bytes: the head scanner
// fed in pieces agrees with itself fed at once and never lets a head past its bounds through;
// the cookie and address checks take any header text.
#include <cstdint>
#include <string>

#include "live/request_guard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace panelsim;
  const std::string text(reinterpret_cast<const char*>(data), size);
  HeadScanner whole, pieces;
  whole.feed(text.data(), text.size());
  for (std::size_t at = 0; at < text.size(); at += 7)
    pieces.feed(text.data() + at, std::min<std::size_t>(7, text.size() - at));
  if (whole.state() != pieces.state()) __builtin_trap();
  if (whole.state() == HeadScanner::State::Whole) {
    const std::size_t end = text.find("\n\n") != std::string::npos ? text.find("\n\n") : text.size();
    const std::size_t crlf_end = text.find("\n\r\n");
    if (std::min(end, crlf_end) > MaxHeadBytes) __builtin_trap();
  }
  const std::string half = text.substr(0, size / 2), rest = text.substr(size / 2);
  const std::string value = cookie_value(text, half);
  if (value.size() > text.size()) __builtin_trap();
  (void)same_token(half, rest);
  (void)own_address(half, rest, "127.0.0.1", 8080);
  return 0;
}
