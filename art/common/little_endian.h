// Appending little-endian words to a byte buffer, as Windows file formats store them: the
// catalogue's own writers (the generators write formats the catalogue reads), and chunk tags.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_io.h"

namespace art {

using catalogue::put16;
using catalogue::put32;

// A four-character chunk or file tag ("RIFF", "fmt ").
inline void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace art
