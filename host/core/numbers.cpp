/*
 * Parses text into a real and narrows a real to a whole number, reporting failure through the
 * result rather than by throwing.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>

namespace panelsim {

bool parse_number(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = false;
  if (begin != end && *begin == '-') {
    negative = true;
    ++begin;
  }
  // At least one character must follow the prefix. "-0x10" gives -16, while a bare "0x" falls
  // through to the decimal parse, which stops at the x and fails.
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    unsigned long long v = 0;
    const auto r = std::from_chars(begin + 2, end, v, 16);
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = negative ? -static_cast<double>(v) : static_cast<double>(v);
    return true;
  }
  // Starts at the text's beginning, as from_chars reads the minus itself. "12x" returns false but
  // leaves 12 in value, so use value only on true.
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

}  // namespace panelsim
