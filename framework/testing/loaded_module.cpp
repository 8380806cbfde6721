/*
 * Opens a gauge module with the platform's loader, looks up its two exported records by name and
 * closes the module again on destruction. The records and the headers reached through them live in
 * the module's memory, so they must not be used once the LoadedModule is gone.
 */
#include "loaded_module.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace gauge_test {
namespace {

#if defined(_WIN32)
// Build paths are Unix paths; under Wine the root is drive Z:.
std::string windows_path(std::string path) {
  // "/tmp/a.gau" becomes "Z:\tmp\a.gau"; a relative path only has its slashes turned.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}
#endif

}  // namespace

LoadedModule::LoadedModule(const std::string& path) {
#if defined(_WIN32)
  // A default Windows process runs with x87 control word 0x27F (53-bit precision); mingw's
  // start-up code sets 64-bit precision.
  const unsigned short control_word = 0x27F;
  // Comes before the load so that code the module runs while loading already has this precision.
  asm volatile("fldcw %0" : : "m"(control_word));
  HMODULE module = LoadLibraryA(windows_path(path).c_str());
  if (module == nullptr)
    throw std::runtime_error(path + ": cannot load (error " + std::to_string(GetLastError()) + ")");
  handle_ = module;
  linkage_ = reinterpret_cast<gauge::Linkage*>(GetProcAddress(module, "Linkage"));
  import_table_ = reinterpret_cast<gauge::ImportTable*>(GetProcAddress(module, "ImportTable"));
#else
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw std::runtime_error(path + ": cannot load: " + dlerror());
  linkage_ = static_cast<gauge::Linkage*>(dlsym(handle_, "Linkage"));
  import_table_ = static_cast<gauge::ImportTable*>(dlsym(handle_, "ImportTable"));
#endif
  if (linkage_ == nullptr || import_table_ == nullptr) throw std::runtime_error(path + ": no Linkage or ImportTable");
}

LoadedModule::~LoadedModule() {
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

std::vector<gauge::GaugeHeader*> LoadedModule::headers() const {
  std::vector<gauge::GaugeHeader*> list;
  // Steps by bytes and copies each pointer, because the list may run beyond the array that Linkage
  // declares; the null that ends it is not added.
  const auto* at = reinterpret_cast<const unsigned char*>(linkage_) + offsetof(gauge::Linkage, gauges);
  for (gauge::GaugeHeader* header; std::memcpy(&header, at, sizeof header), header != nullptr; at += sizeof header)
    list.push_back(header);
  return list;
}

}  // namespace gauge_test
