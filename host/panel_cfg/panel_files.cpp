/*
 * Finds the files a panel.cfg names, whatever the case of the letters and with either kind of
 * slash. find_module_file tries each directory and extension through find_file_any_case, which
 * walks the name piece by piece and looks each one up with entry_any_case. An empty result means
 * not found.
 */
#include "panel_cfg/panel_files.h"

#include <algorithm>
#include <filesystem>

#include "panel_cfg/panel_text.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;

// The entry of `directory` whose name is `name` in any case; an exact match wins.
fs::path entry_any_case(const fs::path& directory, const std::string& name) {
  // With an error code, a missing or unreadable directory ends as no match instead of an
  // exception.
  std::error_code ec;
  if (fs::exists(directory / name, ec)) return directory / name;
  const std::string wanted = lower(name);
  fs::directory_iterator it(directory, ec), end;
  std::vector<fs::path> matches;
  for (; !ec && it != end; it.increment(ec)) {
    if (lower(it->path().filename().string()) == wanted) matches.push_back(it->path());
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());  // the same choice on every machine
  return matches.front();
}

}  // namespace

const std::vector<std::string>& module_extensions() {
  static const std::vector<std::string> extensions = {".gau", ".so"};
  return extensions;
}

std::string find_module_file(const std::string& module, const std::vector<std::string>& directories) {
  if (module.empty() || module == "." || module == "..") return "";
  for (const std::string& directory : directories) {
    // Directories outrank extensions: a .so in the first is taken before a .gau in the second.
    for (const std::string& extension : module_extensions()) {
      const std::string found = find_file_any_case(directory, module + extension);
      if (!found.empty()) return found;
    }
  }
  return "";
}

std::string find_file_any_case(const std::string& directory, const std::string& name) {
  std::string portable = name;
  std::replace(portable.begin(), portable.end(), '\\', '/');
  fs::path at = directory;
  for (const fs::path& part : fs::path(portable)) {
    const std::string piece = part.string();
    if (piece.empty() || piece == "/") continue;
    // These are appended unchecked, as a directory listing does not contain them.
    if (piece == "." || piece == "..") {
      at /= piece;
      continue;
    }
    at = entry_any_case(at, piece);
    if (at.empty()) return "";
  }
  // A folder of the wanted name does not count as found.
  std::error_code ec;
  if (!fs::is_regular_file(at, ec)) return "";
  // A path through another folder (..\Shared Gauges) is shown without its detour.
  return portable.find("..") == std::string::npos ? at.string() : at.lexically_normal().string();
}

}  // namespace panelsim
