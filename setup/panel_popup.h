// The helper's two commands on one panel.cfg file, as the setup program and a pilot run them:
//   add PANEL.CFG [--backup FILE]     the pack's pop-up window added; the file as it was kept
//                                     in FILE (default: the first free PANEL.CFG.bak, .bak2, ...)
//   remove PANEL.CFG [--backup FILE]  the lines added taken out again; when the file is still
//                                     exactly as the add left it, FILE's bytes are put back
// Every outcome is one line appended to `out`; a refusal leaves every file as it was.
#pragma once

#include <string>
#include <vector>

#include "panel_edit.h"

namespace pack_setup {

// Exit statuses, for the setup program to tell the outcomes apart.
enum ExitStatus : int {
  Changed = 0,     // added, or removed
  Unchanged = 10,  // already there, or not there
  LeftAlone = 11,  // the window was changed since it was added: not removed
  Refused = 1,     // the file could not be read, written or understood
  Usage = 2,
};

int run_panel_popup(const std::vector<std::string>& args, const PopupWindow& popup, std::string& out);

}  // namespace pack_setup
