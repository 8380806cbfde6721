#include "contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "panel_compositor.h"
#include "text_renderer.h"

namespace panelsim {

RgbaImage contact_sheet(std::span<const SheetFrame> frames, const SheetLayout& layout) {
  const int columns = std::max(1, layout.columns);
  const int cell_w = std::max(1, layout.cell_width);
  // Cells are as tall as the tallest frame's shape needs at the cell width.
  double tallest = 0;
  for (const SheetFrame& f : frames) {
    if (f.image && f.image->width > 0)
      tallest = std::max(tallest, static_cast<double>(f.image->height) / f.image->width);
  }
  const int thumb_h = std::max(1, static_cast<int>(std::lround(cell_w * tallest)));
  const int count = static_cast<int>(frames.size());
  const int rows = std::max(1, (count + columns - 1) / columns);
  const int pitch_x = cell_w + layout.gap, pitch_y = thumb_h + layout.label_height + layout.gap;
  const int used_columns = std::clamp(count, 1, columns);
  RgbaImage sheet(layout.gap + used_columns * pitch_x, layout.gap + rows * pitch_y, layout.ground);

  TextRenderer text;
  TextStyle style;
  style.face = layout.face;
  style.colour = layout.ink;
  style.fill_back = false;
  for (int i = 0; i < count; ++i) {
    const SheetFrame& f = frames[static_cast<size_t>(i)];
    const int cx = layout.gap + (i % columns) * pitch_x, cy = layout.gap + (i / columns) * pitch_y;
    if (f.image && f.image->width > 0 && f.image->height > 0) {
      const double fit =
          std::min(static_cast<double>(cell_w) / f.image->width, static_cast<double>(thumb_h) / f.image->height);
      const int w = std::max(1, static_cast<int>(std::lround(f.image->width * fit)));
      const int h = std::max(1, static_cast<int>(std::lround(f.image->height * fit)));
      place_image(sheet, resize_image(*f.image, w, h), cx + (cell_w - w) / 2, cy + (thumb_h - h) / 2);
    }
    if (!f.label.empty() && layout.label_height > 0) {
      style.cell_height = layout.label_height * 4 / 5;
      text.draw(sheet, {cx, cy + thumb_h, cell_w, layout.label_height}, from_utf8(f.label), style);
    }
  }
  return sheet;
}

}  // namespace panelsim
