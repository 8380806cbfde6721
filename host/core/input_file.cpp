/*
 * Works from a path alone: stat first, to learn what the path names and how large it is, and only
 * then an open. regular_file_size makes the first test, checked_size adds the limit, and the check
 * and the read both go through checked_size.
 */
#include "core/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/limits.h"

namespace panelsim {

std::uintmax_t regular_file_size(const std::string& path, const char* what) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw std::runtime_error(path + ": cannot read " + what + ": " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    // Whatever is neither a folder nor a pipe is called a device here, a socket included.
    throw LimitError(path + ": " + what + " must be a regular file, not " +
                     (S_ISDIR(info.st_mode)    ? "a folder"
                      : S_ISFIFO(info.st_mode) ? "a pipe"
                                               : "a device"));
  }
  return static_cast<std::uintmax_t>(info.st_size);
}

namespace {

// The file's size once it is known to be a regular file within the limit.
std::uintmax_t checked_size(const std::string& path, const char* what) {
  const std::uintmax_t size = regular_file_size(path, what);
  // A file of exactly the limit passes: 67108864 bytes is read, 67108865 is refused.
  if (size > MaxInputFileBytes) {
    throw LimitError(path + ": " + what + " is " + std::to_string(size) + " bytes, past the " +
                     std::to_string(MaxInputFileBytes >> 20) + " MiB the host reads");
  }
  return size;
}

}  // namespace

void check_input_file(const std::string& path, const char* what) { checked_size(path, what); }

std::string read_input_file(const std::string& path, const char* what) {
  const std::uintmax_t size = checked_size(path, what);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read " + what + ": " + std::strerror(errno));
  std::string text;
  text.resize(static_cast<std::size_t>(size));
  // Asks for no more than the checked size, so a file that grew since stays within the limit.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));  // a file cut meanwhile: what there is
  return text;
}

FileStamp file_stamp(const std::string& path) {
  // One code for each call, since a call that succeeds clears the code it is given.
  std::error_code size_fault, time_fault;
  const std::uintmax_t size = std::filesystem::file_size(path, size_fault);
  const auto changed = std::filesystem::last_write_time(path, time_fault);
  if (size_fault || time_fault) return {};
  return {size, static_cast<std::int64_t>(changed.time_since_epoch().count())};
}

}  // namespace panelsim
