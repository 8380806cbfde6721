// Private copies of module files: so one module can be placed several times (a module's records
// exist once per loaded copy, and loading the same file again gives the same copy), and so a
// build may rewrite a file whose code runs. Each copy lives in a folder of its own under one
// temporary folder (core/temp_folder.h), with the file's own name, and goes when this object does.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "core/temp_folder.h"

namespace panelsim {

class ModuleCopies {
 public:
  // The temporary folder is PREFIX-PID-XXXXXX in the system's temporary folder (`earlier`:
  // how earlier versions named theirs, so that stale ones go too).
  explicit ModuleCopies(std::string prefix = "panelsim-copies", EarlierNames earlier = EarlierNames::None);
  ~ModuleCopies();
  ModuleCopies(const ModuleCopies&) = delete;
  ModuleCopies& operator=(const ModuleCopies&) = delete;

  // `path` itself at its first placement; a fresh copy of the file at each later one.
  // Throws std::runtime_error "PATH: cannot be copied: reason".
  std::string place(const std::string& path);

  // A fresh copy of `path` (the path of the copy); on a failure `ec` says why.
  std::string copy(const std::string& path, std::error_code& ec);
  // The folder every copy goes in (made at the first copy; empty before).
  std::filesystem::path folder() const;

  // The file a copy was made of (for messages); any other path as it is.
  std::string original(const std::string& path) const;
  // `text` with every copy's path written as its original's.
  std::string readable(std::string text) const;

 private:
  std::string prefix_;
  EarlierNames earlier_;
  std::unique_ptr<TempFolder> folder_;  // made at the first copy
  long made_ = 0;
  std::map<std::string, int> placed_;          // canonical path -> placements so far
  std::map<std::string, std::string> copies_;  // copy -> original
};

}  // namespace panelsim
