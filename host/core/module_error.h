// A module the host refuses: not loadable, wrong records, or a fault seen while driving it.
#pragma once

#include <stdexcept>
#include <string>

namespace panelsim {

// what() is one line: "FILE: fault".
struct ModuleError : std::runtime_error {
  ModuleError(const std::string& file, const std::string& fault) : std::runtime_error(file + ": " + fault) {}
};

}  // namespace panelsim
