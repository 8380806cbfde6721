// Finding a panel's files as the simulator does: names compared without regard to case, the
// panel's own folder before the simulator's Gauges folders.
#pragma once

#include <string>
#include <vector>

namespace panelsim {

// Gauge module file extensions this host loads, in the order tried within one folder.
const std::vector<std::string>& module_extensions();

// The first file in `directories` (in order) named MODULE plus one of the module extensions,
// any case; "" when there is none. MODULE may be a path relative to each folder, with / or \,
// `..` and spaces (a panel that uses another aircraft's gauges: ..\..\Shared Gauges\Fuel Panel).
std::string find_module_file(const std::string& module, const std::vector<std::string>& directories);

// The file `name` (may hold sub-folders, with / or \) inside `directory`, each part compared
// without regard to case; "" when there is none.
std::string find_file_any_case(const std::string& directory, const std::string& name);

}  // namespace panelsim
