// The stored form of a sound box: an embedded-file package in the native-data layout.
//
//   size            u32 LE   bytes that follow
//   kind            u16      2
//   label           text     NUL-terminated
//   file path       text     NUL-terminated
//   reserved        u16      0
//   link kind       u16      3, an embedded file
//   temp path size  u32      length of the next field, NUL included
//   temp path       text     NUL-terminated
//   data size       u32      size of the file
//   data            bytes    the whole file
//   trailer         2 bytes  0, 0
//
// Reading checks every length against the bytes actually there and never reads past the end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

struct SoundPackage {
  std::string label;
  std::string file_path;
  std::string temp_path;
  std::span<const std::uint8_t> data;  // points into the bytes that were read
};

struct PackageReadResult {
  bool ok = false;
  SoundPackage package;
  std::string_view error;  // what was wrong, when !ok
};

PackageReadResult read_sound_package(std::span<const std::uint8_t> bytes);

// The temporary path is stored as the same text as the file path.
std::vector<std::uint8_t> write_sound_package(std::string_view label, std::string_view file_path,
                                              std::span<const std::uint8_t> data);

}  // namespace catalogue
