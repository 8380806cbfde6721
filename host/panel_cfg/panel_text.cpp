/*
 * Small text helpers that hold no state and know nothing of sections or files. lower, trim and
 * uncommented prepare a line or a name, and numbered expects a key that is already in lower case.
 * utf8_of_utf16 works on a whole file's bytes and builds its result one code point at a time
 * through append_utf8.
 */
#include "panel_cfg/panel_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace panelsim {

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is defined only for EOF and the values of an unsigned char, so a negative char must
  // not reach it.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view uncommented(std::string_view line) {
  const std::size_t slashes = line.find("//");
  const std::size_t semicolon = line.find(';');
  // find returns npos, the largest size_t, for an absent marker. The smaller of the two is
  // therefore the first marker present, and with neither the whole line is kept: "a.bmp;b" gives
  // "a.bmp".
  return line.substr(0, std::min(slashes, semicolon));
}

// The first byte carries the length and the top bits, each later byte six more bits: U+00E9 is
// written as C3 A9. The caller passes a real code point, since surrogates are not filtered here.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<std::string> utf8_of_utf16(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  const bool little = b0 == 0xFF && b1 == 0xFE;
  if (!little && !(b0 == 0xFE && b1 == 0xFF)) return std::nullopt;
  const auto unit = [&](std::size_t at) -> char32_t {
    const auto lo = static_cast<unsigned char>(bytes[at + (little ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[at + (little ? 1 : 0)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  std::string out;
  // Starts after the byte-order mark; an odd last byte is dropped, as it makes no whole unit.
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    // A high surrogate counts only with a low one after it, and the size test keeps that second
    // read inside the text. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // half a pair
    }
    append_utf8(out, c);
  }
  return out;
}

std::optional<int> numbered(std::string_view key_lower, std::string_view name, int max) {
  if (key_lower.size() <= name.size() || key_lower.substr(0, name.size()) != name) return std::nullopt;
  const std::string_view digits = key_lower.substr(name.size());
  // Three digits at most keep the value within int, so from_chars cannot overflow. Leading zeros
  // do not matter: "window1" and "window01" both give 1, while "window" alone was already refused
  // above.
  if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (n > max) return std::nullopt;
  return n;
}

}  // namespace panelsim
