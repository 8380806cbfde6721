#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace panelsim {

bool parse_number(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = false;
  if (begin != end && *begin == '-') {
    negative = true;
    ++begin;
  }
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    unsigned long long v = 0;
    const auto r = std::from_chars(begin + 2, end, v, 16);
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = negative ? -static_cast<double>(v) : static_cast<double>(v);
    return true;
  }
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end && !text.empty();
}

std::optional<long long> whole_number(double value, long long low, long long high) {
  // The comparisons are made in doubles, which hold every bound used here exactly; a NaN
  // fails them all.
  if (!(value >= static_cast<double>(low) && value <= static_cast<double>(high)) || value != std::trunc(value))
    return std::nullopt;
  return static_cast<long long>(value);
}

std::string excerpt(std::string_view text) {
  constexpr std::size_t Shown = 40;
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < Shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7F || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > Shown) out += "...";
  return out;
}

}  // namespace panelsim
