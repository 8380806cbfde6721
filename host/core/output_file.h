// Files written whole or not at all. An output is written under a temporary name beside it and
// renamed over its own name only once every byte is out, so a full disk, a fault or a kill
// leaves the earlier file (or none), never one cut short that looks whole.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace panelsim {

class OutputFile {
 public:
  // Creates PATH.partial-PID-N, exclusively and following no symbolic link. Throws
  // std::runtime_error "PATH: cannot write: reason".
  explicit OutputFile(std::string path);
  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& temp_path() const { return temp_; }  // write here, then commit()
  // Renames the temporary file to the path, replacing what was there. Throws as above.
  void commit();

 private:
  std::string path_, temp_;
  bool committed_ = false;
};

// `bytes` as the whole of the file at `path`, through an OutputFile. Throws as above.
void write_whole_file(const std::string& path, std::string_view bytes);

// The whole of the file at `path` as `write` puts it on the stream, through an OutputFile: for
// an output written as it is made, too long to hold. Throws as above.
void write_whole_file(const std::string& path, const std::function<void(std::ostream&)>& write);

// `bytes` as a new file at `path`: created exclusively, following no symbolic link; false when
// something (a file, a link, a folder) already has that name. Throws as above otherwise.
bool write_new_file(const std::string& path, std::string_view bytes);

}  // namespace panelsim
