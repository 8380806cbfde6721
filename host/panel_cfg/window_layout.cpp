/*
 * Turns a window's gauge lines into the layout a painter works from, and afterwards switches lines
 * to placeholders. Both steps name a gauge by its line's key, so an entry in the layout and a
 * later show_placeholder call mean the same gauge.
 */
#include "panel_cfg/window_layout.h"

#include "draw/panel_painter.h"
#include "draw/text_renderer.h"

namespace panelsim {
namespace {

// module!gauge, the module without the folders its line leads through, as UTF-8.
std::string placeholder_label(const PanelGaugeLine& line) {
  const std::size_t slash = line.module.find_last_of("/\\");
  // Either slash ends a folder: module `a/b\c.gau` with gauge `Alt` gives `c.gau!Alt`.
  return utf8_of_either((slash == std::string::npos ? line.module : line.module.substr(slash + 1)) + "!" + line.gauge);
}

}  // namespace

PanelLayout window_layout(const PanelWindowLayout& window) {
  PanelLayout layout;
  for (std::size_t i = 0; i < window.window.gauges.size(); ++i) {
    const PanelGaugeLine& line = window.window.gauges[i];
    // module_paths runs parallel to the gauge lines; at() throws if it is shorter.
    const std::string& module = window.module_paths.at(i);
    layout.gauges.push_back(
        {line.key(), line.x, line.y, line.width, line.height, module, module.empty() ? placeholder_label(line) : ""});
  }
  // size_mm wins over pixel_size; with neither, layout.size is left as it was constructed.
  const std::optional<PanelSize> size = window.window.size_mm ? window.window.size_mm : window.window.pixel_size;
  if (size) layout.size = PanelExtent{size->width, size->height};
  layout.background = window.background;
  if (window.window.background_colour) layout.ground = from_colorref(*window.window.background_colour);
  return layout;
}

std::vector<PanelNote> check_window_gauges(const PanelWindowLayout& window, const std::vector<UnheldGauge>& unheld,
                                           PanelPainter& painter) {
  std::vector<PanelNote> notes;
  for (std::size_t i = 0; i < window.window.gauges.size(); ++i) {
    const PanelGaugeLine& line = window.window.gauges[i];
    const std::string key = line.key();
    for (const UnheldGauge& u : unheld) {
      if (u.key != key) continue;
      if (auto note = wrong_gauge_name(window, i, u.held)) notes.push_back(std::move(*note));
      // Outside the test for a note: a matching key becomes a placeholder even when
      // wrong_gauge_name returns nothing.
      painter.show_placeholder(key, placeholder_label(line));
    }
  }
  return notes;
}

}  // namespace panelsim
