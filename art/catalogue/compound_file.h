// A compound file (major version 3: 512-byte sectors, 64-byte mini sectors) holding streams in
// its root storage, written by libgsf. Same streams in, same bytes out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace catalogue_art {

struct NamedStream {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> compound_file(const std::array<std::uint8_t, 16>& root_class_id,
                                        const std::vector<NamedStream>& streams);

}  // namespace catalogue_art
