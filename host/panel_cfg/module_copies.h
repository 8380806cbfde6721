// Private copies of module files, so one module can be placed several times: a module's records
// exist once per loaded copy, and loading the same file again gives the same copy. Each copy
// lives in a folder of its own under one temporary folder (core/temp_folder.h), with the file's
// own name, and goes when this object does.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace panelsim {

class TempFolder;

class ModuleCopies {
 public:
  ModuleCopies();
  ~ModuleCopies();
  ModuleCopies(const ModuleCopies&) = delete;
  ModuleCopies& operator=(const ModuleCopies&) = delete;

  // `path` itself at its first placement; a fresh copy of the file at each later one.
  // Throws std::runtime_error "PATH: cannot be copied: reason".
  std::string place(const std::string& path);

  // The file a copy was made of (for messages); any other path as it is.
  std::string original(const std::string& path) const;
  // `text` with every copy's path written as its original's.
  std::string readable(std::string text) const;

 private:
  std::unique_ptr<TempFolder> folder_;         // made at the first copy
  std::map<std::string, int> placed_;          // canonical path -> placements so far
  std::map<std::string, std::string> copies_;  // copy -> original
};

}  // namespace panelsim
