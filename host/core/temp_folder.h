// A folder of this process's own, removed with everything in it when it goes out of scope, on
// every way out but a kill; one that a killed process left is removed by the next process that
// makes one of the same kind in the same place.
#pragma once

#include <filesystem>
#include <string>

namespace panelsim {

// How earlier versions named a kind of folder, so that theirs are found too.
enum class EarlierNames {
  None,
  WithoutProcess,  // PREFIX-XXXXXX: stale once no process has a file of it mapped
};

class TempFolder {
 public:
  // Makes PARENT/PREFIX-PID-XXXXXX, after removing every PARENT/PREFIX-PID-* whose process is
  // no longer running (and the stale ones of the earlier naming). Throws std::runtime_error
  // naming the folder when it cannot be made.
  TempFolder(const std::filesystem::path& parent, const std::string& prefix, EarlierNames earlier = EarlierNames::None);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace panelsim
