// A gauge module opened by the system loader: its two exported records, its image and its
// bitmap resources. Nothing here is checked beyond finding the exports; see module_check.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/module_image.h"
#include "records.h"

namespace panelsim {

class LoadedModule {
 public:
  // Throws ModuleError when the file cannot be loaded or lacks an export.
  explicit LoadedModule(std::string path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const std::string& path() const { return path_; }
  const ModuleImage& image() const { return image_; }
  gauge::Linkage* linkage() const { return linkage_; }
  gauge::ImportTable* import_table() const { return import_table_; }

  // A bitmap resource as Windows stores it (BITMAPINFOHEADER, palette, pixels); empty if none.
  std::span<const std::uint8_t> bitmap(std::int32_t id) const;

 private:
  std::string path_;
  void* handle_ = nullptr;
  ModuleImage image_;
  gauge::Linkage* linkage_ = nullptr;
  gauge::ImportTable* import_table_ = nullptr;
};

// Gauge modules on Windows are found by Windows paths; under Wine a Unix path is drive Z:.
std::string native_path(const std::string& path);

}  // namespace panelsim
