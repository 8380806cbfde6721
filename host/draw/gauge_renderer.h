// Draws one gauge, as the core hands it over (element_view.h), onto an RGBA image the size of
// its root bitmap.
//
// Elements are drawn in the list's order (an element before its children). One that is not
// visible (DrawHidden, or blanked by a failure) is skipped; its children are still drawn (a
// chained gauge hangs the rest of the instrument under each element). Elements without
// DrawBright are dimmed by the panel's brightness. Needles are keyed on black whatever their
// flags: a turned bitmap has no meaningful ground. A bitmap the module lacks or that cannot be
// read throws DrawError.
#pragma once

#include <memory>
#include <string>

#include "core/element_view.h"
#include "draw/bitmap_cache.h"
#include "draw/rgba_image.h"

namespace panelsim {

class TextRenderer;

// Keeps decoded bitmaps, fonts and glyphs between frames: draw the same gauge with the same
// renderer and a frame allocates nothing.
class GaugeRenderer {
 public:
  GaugeRenderer();
  ~GaugeRenderer();
  GaugeRenderer(const GaugeRenderer&) = delete;
  GaugeRenderer& operator=(const GaugeRenderer&) = delete;

  // Sizes `target` to the root bitmap (reusing its storage) and draws the gauge on it.
  void draw(const GaugeFrame& gauge, RgbaImage& target);

 private:
  struct Frame;
  void draw_element(const Frame& frame, const ElementDescription& element, const ElementState& state, bool is_root);
  void draw_string(const Frame& frame, const ElementDescription& element, const StringDescription& string,
                   const ElementState& state, int brightness256);

  BitmapCache bitmaps_;
  std::unique_ptr<TextRenderer> text_;
  std::u32string text_buffer_;
};

RgbaImage draw_gauge(const GaugeFrame& gauge);

}  // namespace panelsim
