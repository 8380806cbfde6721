// Private copies of module files: so one gauge can be placed several times (a module's records
// exist once per loaded copy, and loading the same file again gives the same copy), and so a
// build may rewrite a file whose code runs. Different gauges of one module share one loaded
// copy, as in the simulator, which loads a module once for all its gauges. Each copy lives in a folder of its own under
// one temporary folder (core/temp_folder.h), with the file's own name, and goes when this object does.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

  // The file that one placement of the module's gauge `gauge` loads: the n-th placement of a
  // gauge (names compared as same_gauge_name does) loads the module's n-th copy, `path` itself
  // first, so each copy holds every gauge at most once. Throws ModuleError "PATH: cannot be
  // copied: reason".
  std::string place(const std::string& path, const std::string& gauge = {});
  // The same count alone: which copy this placement loads (0: the module itself), no file made.
  std::size_t placement(const std::string& path, const std::string& gauge = {});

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
  std::map<std::string, std::vector<std::string>> files_;              // canonical path -> its copies, `path` first
  std::map<std::pair<std::string, std::string>, std::size_t> placed_;  // (canonical path, gauge) -> placements
  std::map<std::string, std::string> copies_;                          // copy -> original
};

}  // namespace panelsim
