/*
 * Hands out the file to load for each placement of a gauge: the module itself first, numbered
 * copies after it. A placement count per canonical path and folded gauge name picks an index into
 * that path's list of files, and the list grows by copying when the index runs past its end. The
 * temporary folder is made at the first copy, and a record of copy to original lets messages name
 * the file the user knows.
 */
#include "core/module_copies.h"

#include <filesystem>
#include <stdexcept>

#include "core/module_check.h"
#include "core/module_error.h"
#include "core/temp_folder.h"

namespace panelsim {

namespace fs = std::filesystem;

namespace {

// One name per file, however the path to it is written.
std::string canonical_name(const std::string& path) {
  std::error_code ec;
  // Also accepts a path whose last parts do not exist; on an error the path as written becomes the
  // key.
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path : canonical.string();
}

}  // namespace

ModuleCopies::ModuleCopies(std::string prefix, EarlierNames earlier) : prefix_(std::move(prefix)), earlier_(earlier) {}
ModuleCopies::~ModuleCopies() = default;

std::size_t ModuleCopies::placement(const std::string& path, const std::string& gauge) {
  // A new key starts at 0 and the old count is returned, so calls give 0, 1, 2. Calling this alone
  // also uses up a number that place() would otherwise get.
  return placed_[{canonical_name(path), fold_gauge_name(gauge)}]++;
}

std::string ModuleCopies::place(const std::string& path, const std::string& gauge) {
  const std::size_t placement = this->placement(path, gauge);
  std::vector<std::string>& loaded = files_[canonical_name(path)];
  std::error_code ec;
  if (loaded.empty()) loaded.push_back(path);
  // Placement 2 with only `path` listed makes two copies; another gauge's placement 1 then reuses
  // the first of them.
  while (loaded.size() <= placement) {
    const std::string copied = copy(path, ec);
    if (ec) throw ModuleError(path, "cannot be copied: " + ec.message());
    loaded.push_back(copied);
  }
  return loaded[placement];
}

std::string ModuleCopies::copy(const std::string& path, std::error_code& ec) {
  if (!folder_) folder_ = std::make_unique<TempFolder>(fs::temp_directory_path(), prefix_, earlier_);
  // A numbered folder per attempt lets copies of one file keep its name without colliding.
  const fs::path folder = folder_->path() / std::to_string(++made_);
  ec.clear();
  fs::create_directories(folder, ec);
  const fs::path copy = folder / fs::path(path).filename();
  if (!ec) fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return {};
  copies_[copy.string()] = path;
  return copy.string();
}

fs::path ModuleCopies::folder() const { return folder_ ? folder_->path() : fs::path(); }

std::string ModuleCopies::original(const std::string& path) const {
  const auto found = copies_.find(path);
  return found == copies_.end() ? path : found->second;
}

std::string ModuleCopies::readable(std::string text) const {
  for (const auto& [copy, original] : copies_) {
    for (std::size_t at; (at = text.find(copy)) != std::string::npos;) text.replace(at, copy.size(), original);
  }
  return text;
}

}  // namespace panelsim
