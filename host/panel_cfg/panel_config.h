// An aircraft's panel.cfg as the simulator reads it: window titles, and per [WindowNN] section
// the background bitmap, the window's placement keys and its gauge lines.
//
//   [Window Titles]
//   window00=Main Panel
//   [Window00]
//   file=main_panel.bmp        // 8- or 24-bit BMP beside the panel.cfg
//   size_mm=640,480
//   position=7                 // 0 to 8: a corner, an edge or the centre of the screen
//   visible=1
//   ident=MAIN_PANEL
//   gauge00=vq727_asi!vq727_asi, 20, 20, 272, 270    // module!gauge, x, y[, w[, h]][, parameter]
//   gauge01=..\..\Shared Gauges\Fuel Panel!Fuel Flow, 300, 20, 80, 80
//
// Keys and section names in any case; `//` and `;` start a comment, at the start of a line or
// after a value; CRLF line ends. The reader takes every file the simulator takes: what the
// simulator reads past or ignores (a key given twice, a gap in the numbers, a value it cannot
// use, a line that is no KEY=VALUE) is a warning naming its line and what the simulator does
// there. Only a gauge line the simulator cannot place at all (no `!`, no x and y) is an error.
// Sections the simulator uses for other things ([VcockpitNN], [Views], [Color], ...) and keys
// of later versions are listed, not read.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panelsim {

struct PanelGaugeLine {
  int number = 0;                    // NN of gaugeNN
  std::string module;                // as written: a file name without its extension, or a relative path
  std::string gauge;                 // the gauge's own name in that module
  int x = 0, y = 0;                  // top left, panel pixels
  std::optional<int> width, height;  // panel pixels; width alone keeps the gauge's aspect
  std::string parameter;             // the text after the numbers, as written ("" when none)
  int line = 0;                      // in the panel.cfg, from 1

  std::string key() const;  // gaugeNN, as the simulator writes it
};

struct PanelSize {
  int width = 0, height = 0;
};

// A section or key this host does not read, listed so that `info` can say so.
struct PanelSection {
  std::string name;  // as written
  int line = 0;
};

struct PanelWindow {
  int number = 0;     // NN of [WindowNN]
  std::string title;  // from [Window Titles], "" when it has none
  int title_line = 0;
  std::string file;   // the background bitmap as written, "" when none
  int file_line = 0;  // line of file= (or of file_1024= when that is the one used)
  std::optional<PanelSize> size_mm;
  std::optional<PanelSize> pixel_size;             // a later version's size without a bitmap
  std::optional<std::uint32_t> background_colour;  // Background_color=r,g,b as 0x00BBGGRR
  std::optional<int> position;
  bool visible = true;
  std::string ident;
  std::vector<PanelGaugeLine> gauges;    // by number, up to the first missing one
  std::vector<PanelSection> other_keys;  // keys read past: a later version's, or the simulator's own
  int line = 0;                          // of the section header
  int last_line = 0;                     // of the section
};

// A line the simulator takes in its own way, and what it does there.
struct PanelNote {
  int line = 0;
  std::string what;
};

// A windowNN= line of [Window Titles].
struct PanelTitle {
  int number = 0;
  std::string text;
  int line = 0;
};

struct PanelConfig {
  std::string path;
  std::vector<PanelWindow> windows;  // in file order
  std::vector<PanelTitle> titles;    // in file order
  std::vector<PanelNote> warnings;   // in line order
  std::vector<PanelSection> other_sections;

  const PanelWindow* window(int number) const;
  // The warnings about one window: its section's, and those of no window's section.
  std::vector<PanelNote> warnings_for(int number) const;
  // "FILE:LINE: ", what begins each line about the file.
  std::string where(int line) const;
};

// what(): "FILE:LINE: what".
struct PanelConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws PanelConfigError.
PanelConfig parse_panel_config(std::string_view text, const std::string& path);
PanelConfig load_panel_config(const std::string& path);

}  // namespace panelsim
