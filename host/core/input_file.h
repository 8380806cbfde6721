// Reading a file a person gave (a panel.cfg, a scenario, a plan): a regular file only, of at
// most MaxInputFileBytes (limits.h), so a FIFO, a device or a huge or sparse file is refused
// before a byte is read instead of hanging or filling memory.
#pragma once

#include <cstdint>
#include <string>

#include "core/limits.h"

namespace panelsim {

// The size of a file a person gave; throws LimitError "PATH: what" for anything else than a
// regular file, std::runtime_error when there is none.
std::uintmax_t regular_file_size(const std::string& path, const char* what);

// The whole file; throws LimitError "PATH: what" for anything else than a regular file within
// the limit (`what` names the kind, "the scenario"), std::runtime_error when it cannot be read.
std::string read_input_file(const std::string& path, const char* what);
// The same checks for a file then read as a stream, without reading it.
void check_input_file(const std::string& path, const char* what);

// A file's size and last change, to tell that a file read again later is the one read before.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t changed = 0;  // in the file system's clock
  bool operator==(const FileStamp&) const = default;
};
// The file's stamp now; all 0 when it cannot be read.
FileStamp file_stamp(const std::string& path);

// Runs `read` with the faults of a reader whose faults are Error: a limit's line as it stands,
// any other fault "PATH:1: cannot read WHAT".
template <class Error, class Read>
auto with_faults_as(const std::string& path, const char* what, Read read) {
  try {
    return read();
  } catch (const LimitError& e) {
    throw Error(e.what());
  } catch (const std::runtime_error&) {
    throw Error(path + ":1: cannot read " + what);
  }
}

// read_input_file and check_input_file for a reader whose faults are Error.
template <class Error>
std::string read_input_file_as(const std::string& path, const char* what) {
  return with_faults_as<Error>(path, what, [&] { return read_input_file(path, what); });
}
template <class Error>
void check_input_file_as(const std::string& path, const char* what) {
  with_faults_as<Error>(path, what, [&] { check_input_file(path, what); });
}

}  // namespace panelsim
