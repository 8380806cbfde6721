// Adding the pack's pop-up window to an aircraft's panel.cfg and taking it out again, touching
// no line but those added:
//   [Window Titles]
//   Window00=Main Panel
//   Window03=Airliner gauges      <- added after the section's last entry
//   ...
//   [Window02] ... gauge04=...    <- the last window section
//                                 <- added: a blank line, then the whole section
//   [Window03]
//   size_mm=536,356 ... gauge03=MUOR_RADIO_NAV2!muor_radio_nav2, 377, 183, 149, 163
// The window number is the first one [Window Titles] lacks (the simulator offers windows by their
// titles up to the first number missing, so a gap is filled), the ident
// the pack's own unless another window holds it; new lines end as the file's lines do (CR LF,
// or LF in a file that has no CR LF at all), and "Window" is written in the file's own case.
// The text is first read by the host's panel.cfg reader: a file it refuses is not edited.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pack_setup {

// The window as the pack's panel.cfg fragment gives it: its title and its section's lines.
struct PopupWindow {
  std::string title;
  std::vector<std::string> lines;  // key=value, in order; one of them ident=
};

// From the fragment's [Window Titles] entry and the [WindowNN] section it names.
PopupWindow popup_window_from(std::string_view fragment);

enum class EditOutcome {
  Added,         // text holds the window now
  AlreadyThere,  // a window of that title is in the file: nothing added
  Removed,       // the lines added are gone again
  NotThere,      // no window of that title: nothing to remove
  LeftChanged,   // the window's lines were changed since they were added: left as they are
};

struct PanelEdit {
  EditOutcome outcome = EditOutcome::NotThere;
  std::string text;  // the new text; the given one unless Added or Removed
  int window = -1;   // NN of the window added, found or removed
  int line = 0;      // its section header's line, from 1, in the given text
};

// A file the edit cannot handle (unreadable to the host's reader, no window number left):
// what() is "FILE:LINE: what".
struct PanelEditError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

PanelEdit add_popup(std::string_view text, const std::string& path, const PopupWindow& popup);
PanelEdit remove_popup(std::string_view text, const std::string& path, const PopupWindow& popup);

// One line for the pilot: "FILE: added [Window03] "Airliner gauges" ...".
std::string describe(const PanelEdit& edit, const std::string& path, const PopupWindow& popup);

}  // namespace pack_setup
