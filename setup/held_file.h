// A file held for editing: opened for reading and writing, shared with no one, from before it
// is read until after it is written, so nothing changes it in between. A file that is missing,
// a folder, read-only or open in another program is refused with the reason and left alone.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pack_setup {

// what(): "FILE: what, and what to do".
struct FileRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeldFile {
 public:
  explicit HeldFile(const std::string& path);  // throws FileRefused
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  const std::string& bytes() const { return bytes_; }
  // The whole file becomes `bytes`; when that fails part way, the old bytes are written back.
  void replace(std::string_view bytes);  // throws FileRefused

 private:
  bool write(std::string_view bytes);

  std::string path_;
  std::string bytes_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

bool file_exists(const std::string& path);
std::optional<std::string> read_whole_file(const std::string& path);
// A new file, or one replaced, holding exactly `bytes`; throws FileRefused.
void write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace pack_setup
