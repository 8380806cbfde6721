/*
 * Loads a gauge module with the system loader and keeps it loaded for the life of one
 * LoadedModule. Three helpers, written once for Windows and once for dlopen systems, open the
 * library, look up an export and close it, so the constructor and destructor are the same on both.
 * The constructor opens the file, then maps its image, then fetches the two records. The records,
 * the image and the bitmap spans all point into the loaded module and must not be used after the
 * LoadedModule is destroyed.
 */
#include "core/module_library.h"

#include <filesystem>

#include "core/module_error.h"
#include "core/module_file.h"
#include "core/module_interface.h"
#include "native_resources.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace panelsim {
namespace {

// A module is a file: the loaders search their library paths for a bare name instead.
std::string as_file(const std::string& path) {
  // "a.gau" becomes "./a.gau", while "dir/a.gau" and "C:a.gau" already name a place and stay as
  // they are.
  return path.find_first_of("/\\:") == std::string::npos ? "./" + path : path;
}

#if defined(_WIN32)

// A default Windows process runs with x87 control word 0x27F (53-bit precision); mingw's start
// code sets 64-bit precision. Modules must see the process the simulator gives them.
void set_windows_precision() {
  const unsigned short control_word = 0x27F;
  asm volatile("fldcw %0" : : "m"(control_word));
}

void* open_library(const std::string& path) {
  // The file is examined first because loading it already runs the module's start-up code.
  if (const std::string fault = module_file_fault(native_path(as_file(path))); !fault.empty()) {
    throw ModuleError(path, fault);
  }
  // Set before the load, so that the module's start-up code runs under this control word too.
  set_windows_precision();
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(native_path(as_file(path)).c_str());
  // Read before the error mode is restored, since a later system call may overwrite the last
  // error.
  const DWORD error = GetLastError();
  SetErrorMode(previous);
  if (module == nullptr) {
    // Windows gives the same code for a missing file and for a missing dependency, so the text has
    // to allow for both.
    const char* why = error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND
                          ? "no such file, or a library it needs is missing"
                      : error == ERROR_BAD_EXE_FORMAT ? "not a 32-bit Windows library"
                                                      : "the loader refused it";
    throw ModuleError(path,
                      std::string("not a loadable module: ") + why + " (Windows error " + std::to_string(error) + ")");
  }
  return module;
}

void* find_export(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void close_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

#else

void* open_library(const std::string& path) {
  const std::string file = as_file(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    // With the error code overloads a failed lookup gives false instead of throwing, so the fault
    // is reported as a ModuleError; a directory gets "not a file".
    throw ModuleError(path, std::filesystem::exists(file, ec) ? "not a file" : "there is no such file");
  }
  if (const std::string fault = module_file_fault(file); !fault.empty()) throw ModuleError(path, fault);
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call.
  // RTLD_LOCAL keeps one module's exports from satisfying the references of another loaded after
  // it.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Copied at once, because a later dl call may replace the loader's message.
    std::string why = dlerror();
    if (runs_out_of_process(path)) {
      throw ModuleError(path,
                        "a 32-bit Windows module: it runs out of process, in the 32-bit runner (panelsim.exe under "
                        "Wine), and this host was given none; the panelsim command finds it (see --runner)");
    }
    // dlerror() repeats the path first.
    if (why.rfind(file + ": ", 0) == 0) why.erase(0, file.size() + 2);
    throw ModuleError(path, "not a loadable module: " + why);
  }
  return handle;
}

void* find_export(void* handle, const char* name) { return dlsym(handle, name); }

void close_library(void* handle) { dlclose(handle); }

#endif

}  // namespace

// On Windows "/opt/a.gau" becomes "Z:\opt\a.gau"; elsewhere the path is returned unchanged.
std::string native_path(const std::string& path) {
#if defined(_WIN32)
  std::string p = path;
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
#else
  return path;
#endif
}

LoadedModule::LoadedModule(std::string path) : path_(std::move(path)) {
  handle_ = open_library(path_);
  image_ = ModuleImage::of_loaded(handle_);
  linkage_ = static_cast<gauge::Linkage*>(find_export(handle_, "Linkage"));
  import_table_ = static_cast<gauge::ImportTable*>(find_export(handle_, "ImportTable"));
  const char* missing = linkage_ == nullptr ? "Linkage" : import_table_ == nullptr ? "ImportTable" : nullptr;
  if (missing != nullptr) {
    // The destructor does not run when the constructor throws, so the handle is closed here.
    close_library(handle_);
    throw ModuleError(path_, std::string("exports no ") + missing + " record");
  }
}

LoadedModule::~LoadedModule() { close_library(handle_); }

std::span<const std::uint8_t> LoadedModule::bitmap(std::int32_t id) const {
#if defined(_WIN32)
  auto module = static_cast<HMODULE>(handle_);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const std::uint8_t*>(data), SizeofResource(module, found)};
#else
  // The symbol's address is the first entry of the table itself, not a pointer to it.
  const auto* table = static_cast<const gauge::NativeResource*>(find_export(handle_, GAUGE_NATIVE_RESOURCES_SYMBOL));
  if (table == nullptr) return {};
  // The table carries no count: an entry with null data ends it. Each entry is checked to lie in
  // the module's data before its fields are read, so a table without that end stops at the
  // segment's edge.
  for (; image_.holds(table, sizeof *table, Access::Read) && table->data != nullptr; ++table) {
    // An entry whose bytes lie outside the resource data is passed over, and the search goes on to
    // later entries.
    if (table->id == id && image_.holds(table->data, table->size, Access::Resource)) return {table->data, table->size};
  }
  return {};
#endif
}

}  // namespace panelsim
