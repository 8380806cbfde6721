/*
 * Rebuilds text byte by byte as printable ASCII.
 */
#include "core/excerpt.h"

#include <cstdio>

namespace panelsim {

std::string excerpt(std::string_view text, std::size_t shown) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < shown; ++i) {
    // Unsigned, so that byte 0xE9 compares as 233 rather than as a negative number and comes out
    // as \xE9.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > shown) out += "...";
  return out;
}

}  // namespace panelsim
