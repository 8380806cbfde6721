/*
 * Joins a panel's warnings into one text and then throws it or prints it, so both outcomes carry
 * the same lines.
 */
#include "panel_cfg/panel_notes.h"

#include <iostream>

namespace panelsim {

std::string note_lines(const std::string& config_path, const std::vector<PanelNote>& notes) {
  std::string text;
  for (const PanelNote& n : notes) {
    // The newline goes before each line but the first, so the text ends without one.
    text += (text.empty() ? "" : "\n") + config_path + ":" + std::to_string(n.line) + ": " + n.what;
  }
  return text;
}

void report_notes(const std::string& config_path, const std::vector<PanelNote>& notes, bool strict) {
  if (notes.empty()) return;
  if (strict) throw PanelConfigError(note_lines(config_path, notes));
  std::cerr << note_lines(config_path, notes) << "\n";
}

}  // namespace panelsim
