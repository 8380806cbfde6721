// Draws a gauge's element tree onto an RGBA image the size of its root bitmap.
//
// Order: an element before its children, children in array order. DrawHidden and a blanking
// failure skip the element itself; its children are still drawn (a chained gauge hangs the rest
// of the instrument under each element). Elements without DrawBright are dimmed by the panel's
// brightness. Needles are keyed on black whatever their flags: a turned bitmap has no
// meaningful ground. A bitmap the module lacks or that cannot be read throws DrawError.
#pragma once

#include <memory>
#include <string>

#include "bitmap_cache.h"
#include "draw_state.h"
#include "rgba_image.h"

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

  // Sizes `target` to the root bitmap (reusing its storage) and draws the tree on it.
  void draw(const GaugeDrawInput& input, RgbaImage& target);

 private:
  struct Frame;
  void draw_tree(const Frame& frame, const gauge::ElementHeader* element, int depth);
  void draw_element(const Frame& frame, const gauge::ElementHeader& element);
  void draw_string(const Frame& frame, const gauge::StringElement& element, int brightness256);

  BitmapCache bitmaps_;
  std::unique_ptr<TextRenderer> text_;
  std::u32string text_buffer_;
  int visited_ = 0;
};

RgbaImage draw_gauge(const GaugeDrawInput& input);

}  // namespace panelsim
