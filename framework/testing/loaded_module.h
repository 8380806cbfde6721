// Test support: loads a built gauge module (native twin or real 32-bit .gau) and finds its
// two exported records. 32-bit loads first set the x87 control word as Windows has it.
#pragma once

#include <string>
#include <vector>

#include "host_services.h"
#include "records.h"

namespace gauge_test {

class LoadedModule {
 public:
  explicit LoadedModule(const std::string& path);  // throws std::runtime_error
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  gauge::Linkage& linkage() const { return *linkage_; }
  gauge::ImportTable& import_table() const { return *import_table_; }
  gauge::GaugeHeader& header() const { return *linkage_->gauges[0]; }
  // The Linkage's gauge list, before its null pointer (it runs past the record's own two words
  // in a module of several gauges).
  std::vector<gauge::GaugeHeader*> headers() const;
  void attach(gauge::HostServices* services) const { import_table_->entries[0].services = services; }

 private:
  void* handle_ = nullptr;
  gauge::Linkage* linkage_ = nullptr;
  gauge::ImportTable* import_table_ = nullptr;
};

}  // namespace gauge_test
