// A panel.cfg's warnings as the commands give them: one "FILE:LINE: what" line each on stderr,
// and the window is drawn; under --strict they are the refusal the simulator would never make
// (PanelConfigError holding every line, exit status 4), and nothing runs.
#pragma once

#include <string>
#include <vector>

#include "panel_cfg/panel_config.h"

namespace panelsim {

// The lines, each "FILE:LINE: what", in one text.
std::string note_lines(const std::string& config_path, const std::vector<PanelNote>& notes);

// Prints the notes on stderr, or with `strict` throws PanelConfigError with them.
void report_notes(const std::string& config_path, const std::vector<PanelNote>& notes, bool strict);

}  // namespace panelsim
