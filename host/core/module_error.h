// A module the host refuses: not loadable, wrong records, or a fault seen while driving it.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace panelsim {

// what() is one line: "FILE: fault". The file and, for a fault inside one of the module's
// routines, that routine ("update", "element #3 text", ...) are kept apart too, so that a host
// of several modules tells which one is at fault without reading the text.
class ModuleError : public std::runtime_error {
 public:
  ModuleError(const std::string& file, const std::string& fault, std::string routine = {})
      : std::runtime_error(file + ": " + fault), file_(file), routine_(std::move(routine)) {}

  const std::string& file() const { return file_; }
  const std::string& routine() const { return routine_; }  // "" when no routine of the module faulted
  // The text after "FILE: ".
  std::string fault() const { return std::string(what()).substr(file_.size() + 2); }

 private:
  std::string file_;
  std::string routine_;
};

// A module asked for a gauge its Linkage does not list (gauge_facts.h: gauge_not_held words
// the fault); the gauges it does list are kept, for a caller that draws a placeholder instead.
class GaugeNotHeld : public ModuleError {
 public:
  GaugeNotHeld(const std::string& file, const std::string& fault, std::vector<std::string> held)
      : ModuleError(file, fault), held_(std::move(held)) {}

  const std::vector<std::string>& held() const { return held_; }

 private:
  std::vector<std::string> held_;
};

}  // namespace panelsim
