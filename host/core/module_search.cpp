/*
 * Turns a module name into the path of a file. ModuleSearch::resolve takes a path given for that
 * exact name first and otherwise has find_module go through the directories. The first match wins,
 * so any match in an earlier directory beats an exact name in a later one. When nothing matches,
 * the names and folders tried are listed in the exception.
 */
#include "core/module_search.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/excerpt.h"

namespace panelsim {
namespace {

#if !defined(_WIN32)
// The sizes are compared first so that std::equal cannot run past b. The characters are taken as
// unsigned because std::tolower is undefined for negative values.
bool same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
#endif

}  // namespace

std::vector<std::string> module_file_names(const std::string& module) {
#if defined(_WIN32)
  // The empty extension comes first, so a name that already has its extension is found as given.
  const char* extensions[] = {"", ".gau", ".GAU", ".dll"};
#else
  const char* extensions[] = {"", ".so", ".gau"};  // .gau in any case, run out of process
#endif
  std::vector<std::string> names;
  for (const char* ext : extensions) names.push_back(module + ext);
  return names;
}

std::string find_module(const std::string& module, const std::vector<std::string>& directories) {
  namespace fs = std::filesystem;
  std::vector<fs::path> bases;
  if (fs::path(module).is_absolute()) {
    // One empty base leaves the absolute path as it is and makes the loop run once, without the
    // directories.
    bases.emplace_back();
  } else {
    for (const std::string& d : directories) bases.emplace_back(d);
  }
  for (const fs::path& base : bases) {
    for (const std::string& name : module_file_names(module)) {
      const fs::path candidate = base / name;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
#if !defined(_WIN32)
    // The 32-bit modules, run out of process, whatever the case of their extension.
    const fs::path wanted = fs::path(module).filename().string() + ".gau";
    // For module "a/b" under "d" this lists "d/a" and looks for "b.gau". It is empty when neither
    // part names a folder, and "." is listed instead.
    const fs::path dir = (base / module).parent_path();
    std::error_code ec;
    // A folder that cannot be opened gives an empty range through ec, so the search moves on to
    // the next base.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.empty() ? "." : dir, ec)) {
      if (same_ignoring_case(entry.path().filename().string(), wanted.string()) && entry.is_regular_file(ec))
        return (dir.empty() ? entry.path().filename() : entry.path()).string();
    }
#endif
  }
  return "";
}

std::string ModuleSearch::resolve(const std::string& module) const {
  auto it = paths.find(module);
  // Returned as given; whether the file exists is not looked at here.
  if (it != paths.end()) return it->second;
  const std::vector<std::string> dirs = directories.empty() ? std::vector<std::string>{"."} : directories;
  const std::string found = find_module(module, dirs);
  if (!found.empty()) return found;
  std::string names, folders;
  for (const std::string& n : module_file_names(module)) names += (names.empty() ? "" : ", ") + excerpt(n, LineShown);
  for (const std::string& d : dirs) folders += (folders.empty() ? "" : ", ") + (d.empty() ? std::string(".") : d);
  const std::string shown = excerpt(module, LineShown);
  throw ModuleNotFound("no module " + shown + ": looked for " + names + " in " + folders +
                       " (give its folder with --module-dir, or its file with --module " + shown + "=PATH)");
}

}  // namespace panelsim
