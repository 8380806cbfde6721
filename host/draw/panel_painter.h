// Pictures of a panel: its background (or ground), then each gauge of its layout that is on the
// panel, in the layout's order, scaled into its box (tent filter). A gauge's clear pixels (the
// black of a DrawTransparent root) show what is under it. A gauge off the panel is left out; a
// placeholder of the layout is drawn in its box (placeholder.h).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "draw/frame_memo.h"
#include "draw/panel_canvas.h"
#include "draw/panel_layout.h"
#include "draw/rgba_image.h"

namespace panelsim {

class GaugeRenderer;
class Panel;
class TextRenderer;
struct GaugeView;

class PanelPainter {
 public:
  // Reads the layout's background; throws BitmapError "PATH: fault".
  explicit PanelPainter(PanelLayout layout);
  ~PanelPainter();
  // Draws alike (its placeholders too), with renderers of its own: one for each thread.
  PanelPainter(const PanelPainter& other);
  PanelPainter& operator=(const PanelPainter&) = delete;

  const PanelLayout& layout() const { return layout_; }
  // From now on gauge `name` is drawn as a placeholder with `label`.
  void show_placeholder(const std::string& name, const std::string& label);

  // The panel in its current state. One renderer per gauge of the layout is kept between
  // calls, so bitmaps and glyphs are prepared once for a whole replay. A gauge that cannot be
  // drawn throws ModuleError naming the layout's module for it, else DrawError.
  RgbaImage draw(Panel& panel);
  // The same from the gauges as they were taken (panel.views(), or a PanelStill's).
  RgbaImage draw(std::span<const GaugeView> views);

  // The same into the picture kept here, for a panel shown as it runs: only gauges whose
  // elements show otherwise than at the last call are drawn again, and the panel is composed
  // again only in their boxes. The areas composed again.
  std::vector<PanelBox> draw_changes(Panel& panel);
  std::vector<PanelBox> draw_changes(std::span<const GaugeView> views);
  const RgbaImage& picture() const { return canvas_.picture(); }
  void forget();

 private:
  void make_renderers();  // one per gauge of the layout
  void render(std::size_t index, const GaugeFrame& frame);
  void place_placeholder(const LayoutGauge& gauge, const PanelBox& box, RgbaImage& target, const PanelBox& clip);

  PanelLayout layout_;
  RgbaImage background_;
  std::vector<std::unique_ptr<GaugeRenderer>> renderers_;
  std::vector<RgbaImage> pictures_;
  std::unique_ptr<TextRenderer> text_;  // placeholders' labels
  // draw_changes only: what each gauge was drawn from, its picture scaled into its box, the panel.
  std::vector<FrameMemo> memos_;
  std::vector<RgbaImage> scaled_;
  PanelCanvas canvas_;
};

// The panel's size around its gauges, when the scenario gives none.
std::pair<int, int> panel_extent(Panel& panel);

// Throws std::runtime_error naming the file.
void save_png(const std::string& path, const RgbaImage& image);

}  // namespace panelsim
