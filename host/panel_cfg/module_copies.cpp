/*
 * Hands out paths under which one module file can be loaded several times, and turns those paths
 * back into the originals for messages. Placing counts uses per canonical path and copies from the
 * second on; each finished copy is entered in a map that the lookups read.
 */
#include "panel_cfg/module_copies.h"

#include <filesystem>
#include <stdexcept>

#include "core/temp_folder.h"

namespace panelsim {

namespace fs = std::filesystem;

ModuleCopies::ModuleCopies(std::string prefix, EarlierNames earlier) : prefix_(std::move(prefix)), earlier_(earlier) {}
ModuleCopies::~ModuleCopies() = default;

std::string ModuleCopies::place(const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  // Two spellings of one file count together; when no canonical path can be formed, the path as
  // written is the key.
  const int placements = ++placed_[ec ? path : canonical.string()];
  if (placements == 1) return path;
  const std::string copied = copy(path, ec);
  if (ec) throw std::runtime_error(path + ": cannot be copied: " + ec.message());
  return copied;
}

std::string ModuleCopies::copy(const std::string& path, std::error_code& ec) {
  if (!folder_) folder_ = std::make_unique<TempFolder>(fs::temp_directory_path(), prefix_, earlier_);
  // A numbered folder for each copy lets the file keep its own name without two copies colliding.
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
