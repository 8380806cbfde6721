// A folder of this process's own, removed with everything in it when it goes out of scope, on
// every way out but a kill; one that a killed process left is removed by the next process that
// makes one of the same kind in the same place.
#pragma once

#include <filesystem>
#include <string>

namespace panelsim {

class TempFolder {
 public:
  // Makes PARENT/PREFIX-PID-XXXXXX, after removing every PARENT/PREFIX-PID-* whose process is
  // no longer running. Throws std::runtime_error naming the folder when it cannot be made.
  TempFolder(const std::filesystem::path& parent, const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace panelsim
