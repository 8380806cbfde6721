/*
 * Keeps one composed panel picture between calls and repaints only the rectangles where something
 * may look different. compose() checks the layers' ids and boxes against those stored by the
 * previous call and gathers the areas to redo. Each area is wiped by clear(), then the layers that
 * overlap it are placed again in order. The stored ids, boxes, background and ground are replaced
 * last, since the comparison needs the old ones.
 */
#include "draw/panel_canvas.h"

#include <algorithm>
#include <cstring>

#include "draw/panel_compositor.h"

namespace panelsim {
namespace {

// Boxes that merely touch do not overlap: one covering x 0 to 9 and one starting at x 10 fail the
// test 10 < 10.
bool overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

CanvasLayer picture_layer(std::size_t id, const RgbaImage& picture, int x, int y, bool redrawn) {
  // The closure holds the picture by reference, so the picture must stay alive and in place until
  // compose() has run.
  return {
      id, {x, y, picture.width, picture.height}, redrawn, [&picture, x, y](RgbaImage& target, const PixelRect& clip) {
        place_image_within(target, picture, x, y, clip.x, clip.y, clip.width, clip.height);
      }};
}

// Nothing is clipped here: the area must already lie inside picture_, and a background must have
// the same size.
void PanelCanvas::clear(const PixelRect& area, const RgbaImage* background, Rgba ground) {
  for (int y = area.y; y < area.y + area.height; ++y) {
    Rgba* row = picture_.row(y) + area.x;
    if (background != nullptr) {
      std::memcpy(row, background->row(y) + area.x, sizeof(Rgba) * static_cast<std::size_t>(area.width));
    } else {
      std::fill(row, row + area.width, ground);
    }
  }
}

std::vector<PixelRect> PanelCanvas::compose(std::span<const CanvasLayer> layers, const RgbaImage* background,
                                            Rgba ground, int width, int height) {
  if (background != nullptr) width = background->width, height = background->height;
  width = std::max(0, width), height = std::max(0, height);
  const bool same_order =
      layers.size() == placed_.size() && std::equal(layers.begin(), layers.end(), placed_.begin(),
                                                    [](const CanvasLayer& l, const Placed& p) { return l.id == p.id; });
  // The background is compared by address, not by pixels; the ground counts only when no
  // background covers it.
  const bool same_panel = composed_ && picture_.width == width && picture_.height == height &&
                          background == background_ && (background != nullptr || ground == ground_);
  std::vector<PixelRect> areas;
  if (!same_panel || !same_order) {
    // A gauge come, gone or reordered, or another panel: all of it again.
    if (picture_.width != width || picture_.height != height) picture_ = RgbaImage(width, height);
    areas.push_back({0, 0, width, height});
  } else {
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const PixelRect now = layers[i].box;
      if (!layers[i].redrawn && now == placed_[i].box) continue;
      // Both boxes are needed, as a moved layer uncovers its old place; an unmoved one gives the
      // same box twice, and the second is dropped.
      for (const PixelRect& b : {placed_[i].box, now}) {
        const PixelRect c = clipped(b, width, height);
        if (!c.empty() && std::find(areas.begin(), areas.end(), c) == areas.end()) areas.push_back(c);
      }
    }
  }
  for (const PixelRect& area : areas) {
    // Wiping first keeps translucent pixels from being blended over their own earlier result, also
    // where two areas overlap.
    clear(area, background, ground);
    for (const CanvasLayer& layer : layers) {
      if (overlap(layer.box, area)) layer.place(picture_, area);
    }
  }
  placed_.clear();
  for (const CanvasLayer& layer : layers) placed_.push_back({layer.id, layer.box});
  background_ = background;
  ground_ = ground;
  composed_ = true;
  return areas;
}

}  // namespace panelsim
