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
//   gauge00=vq727_asi!vq727_asi, 20, 20, 272, 270    // module!gauge, x, y[, w[, h]]
//
// Keys and section names in any case; `//` and `;` start a comment, at the start of a line or
// after a value; CRLF line ends. Other sections and other keys are the simulator's business and
// are skipped. Gauge numbers run from 00 without a gap: the simulator stops at the first number
// missing, so a gap is reported rather than silently dropping the gauges after it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panelsim {

struct PanelGaugeLine {
  int number = 0;                    // NN of gaugeNN
  std::string module;                // file name without its extension
  std::string gauge;                 // the gauge's own name in that module
  int x = 0, y = 0;                  // top left, panel pixels
  std::optional<int> width, height;  // panel pixels; width alone keeps the gauge's aspect
  int line = 0;                      // in the panel.cfg, from 1

  std::string key() const;  // gaugeNN, as the simulator writes it
};

struct PanelSize {
  int width = 0, height = 0;
};

struct PanelWindow {
  int number = 0;     // NN of [WindowNN]
  std::string title;  // from [Window Titles], "" when it has none
  std::string file;   // the background bitmap as written, "" when none
  int file_line = 0;  // line of file=
  std::optional<PanelSize> size_mm;
  std::optional<int> position;
  bool visible = true;
  std::string ident;
  std::vector<PanelGaugeLine> gauges;  // by number
  int line = 0;                        // of the section header
};

struct PanelConfig {
  std::string path;
  std::vector<PanelWindow> windows;  // in file order

  const PanelWindow* window(int number) const;
};

// what(): "FILE:LINE: what".
struct PanelConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws PanelConfigError.
PanelConfig parse_panel_config(std::string_view text, const std::string& path);
PanelConfig load_panel_config(const std::string& path);

}  // namespace panelsim
