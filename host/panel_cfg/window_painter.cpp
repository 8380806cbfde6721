/*
 * Composes a window picture from the current views of a panel's gauges. The constructor marks the
 * lines without a module path as placeholders, and check adds those whose gauge has the wrong
 * name, so it has to run before draw to affect the picture. Both match views to lines by key, and
 * draw then works in two passes: render and box every line, then paint them onto the ground.
 */
#include "panel_cfg/window_painter.h"

#include "core/module_error.h"
#include "draw/bmp_file.h"
#include "draw/gauge_renderer.h"
#include "draw/panel_compositor.h"
#include "draw/placeholder.h"
#include "draw/text_renderer.h"

namespace panelsim {

// A width of 40 alone gives 40x40, a height of 40 alone gives 64x40, and neither gives 64x64.
PanelBox placeholder_box(const PanelGaugeLine& line) {
  const int width = line.width.value_or(PlaceholderSide);
  return {line.x, line.y, width, line.height.value_or(line.width ? width : PlaceholderSide)};
}

WindowPainter::WindowPainter(const PanelWindowLayout& layout)
    : layout_(layout), text_(std::make_unique<TextRenderer>()) {
  // Without a bitmap background_ keeps no pixels, which is what draw tests to choose a plain
  // ground.
  if (!layout.background.empty()) background_ = read_bmp_file(layout.background);
  placeholder_.resize(layout.window.gauges.size());
  for (std::size_t i = 0; i < placeholder_.size(); ++i) placeholder_[i] = layout.module_paths.at(i).empty();
}

WindowPainter::~WindowPainter() = default;

namespace {

// The panel's view of each line's gauge, in line order; null for a line the panel lacks.
std::vector<const GaugeView*> by_line(const PanelWindowLayout& layout, const std::vector<GaugeView>& views) {
  // The pointers lead into `views`, so the caller must keep that vector alive and unchanged while
  // it uses them.
  std::vector<const GaugeView*> found(layout.window.gauges.size(), nullptr);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::string key = layout.window.gauges[i].key();
    for (const GaugeView& v : views) {
      if (v.name == key) found[i] = &v;
    }
  }
  return found;
}

// module!gauge, the module without the folders its line leads through.
std::string placeholder_label(const PanelGaugeLine& line) {
  const std::size_t slash = line.module.find_last_of("/\\");
  return (slash == std::string::npos ? line.module : line.module.substr(slash + 1)) + "!" + line.gauge;
}

}  // namespace

std::vector<PanelNote> WindowPainter::check(Panel& panel) {
  const std::vector<GaugeView> views = panel.views();
  const std::vector<const GaugeView*> lines = by_line(layout_, views);
  std::vector<PanelNote> notes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A line the panel lacks gets no warning here; draw throws for it unless it is a placeholder.
    if (!lines[i]) continue;
    if (auto note = wrong_gauge_name(layout_, i, lines[i]->gauge_name)) {
      notes.push_back(std::move(*note));
      placeholder_[i] = true;
    }
  }
  return notes;
}

RgbaImage WindowPainter::draw(Panel& panel) {
  const std::vector<GaugeView> views = panel.views();
  const std::vector<const GaugeView*> lines = by_line(layout_, views);
  while (renderers_.size() < lines.size()) renderers_.push_back(std::make_unique<GaugeRenderer>());
  pictures_.resize(lines.size());
  std::vector<PanelBox> boxes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PanelGaugeLine& line = layout_.window.gauges[i];
    if (placeholder_[i]) {
      // Placeholders get a box too, so that boxes[i] stays the box of line i in the second pass.
      boxes.push_back(placeholder_box(line));
      continue;
    }
    if (!lines[i]) throw ModuleError(layout_.module_paths.at(i), "not on the panel as " + line.key());
    try {
      renderers_[i]->draw(lines[i]->frame, pictures_[i]);
    } catch (const DrawError& e) {
      throw ModuleError(layout_.module_paths.at(i), e.what());
    }
    boxes.push_back(gauge_box(line, pictures_[i].width, pictures_[i].height));
  }
  // A copy, so the gauges painted below don't stay in background_ for the next draw.
  RgbaImage window = background_;
  if (background_.pixels.empty()) {
    // The size may depend on the boxes, so no gauge can be painted until all of them are known.
    const PanelSize size = size_without_background(layout_.window, boxes);
    const auto colour = layout_.window.background_colour;
    window = RgbaImage(size.width, size.height, colour ? from_colorref(*colour) : WindowGround);
  }
  // Line order decides overlaps: a later gauge is painted over an earlier one.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PanelBox& b = boxes[i];
    const PanelGaugeLine& line = layout_.window.gauges[i];
    if (placeholder_[i]) {
      draw_placeholder(window, {b.x, b.y, b.width, b.height}, placeholder_label(line), *text_);
    } else {
      place_image(window, resize_image(pictures_[i], b.width, b.height), b.x, b.y);
    }
  }
  return window;
}

}  // namespace panelsim
