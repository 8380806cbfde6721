// Pictures of the panel for `render` and `replay` (native builds with the drawing library).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/panel.h"
#include "draw/rgba_image.h"

namespace panelsim {

// The panel's size around its gauges, when the scenario gives none.
std::pair<int, int> panel_extent(Panel& panel);

class GaugeRenderer;

// Draws every gauge of a panel in its current state at its panel position. Keeps one renderer
// per gauge, so bitmaps and glyphs are prepared once for a whole replay.
class PanelPainter {
 public:
  PanelPainter();
  ~PanelPainter();
  PanelPainter(const PanelPainter&) = delete;
  PanelPainter& operator=(const PanelPainter&) = delete;

  // `ground` shows wherever no gauge draws (clear: a lone gauge keeps its transparency).
  RgbaImage draw(Panel& panel, int width, int height, Rgba ground = rgba(48, 48, 48));

 private:
  std::vector<std::unique_ptr<GaugeRenderer>> renderers_;
  std::vector<RgbaImage> pictures_;
};

// Throws std::runtime_error naming the file.
void save_png(const std::string& path, const RgbaImage& image);

}  // namespace panelsim
