// The module's bitmaps, decoded once and kept ready for drawing between frames. An entry is
// the bitmap's content, not where it lies: a module loaded again may hold a new bitmap at the
// address and size of the old one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/element_view.h"
#include "draw/dib.h"
#include "draw/texture.h"

namespace panelsim {

struct DrawError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BitmapCache {
 public:
  // Throws DrawError naming the bitmap when the module has none under `id` or it cannot be read.
  const PaletteImage& image(const BitmapSource& source, std::int32_t id);
  const Texture& texture(const BitmapSource& source, std::int32_t id, bool keyed, int brightness256);
  const WindowRuns& window(const BitmapSource& source, std::int32_t id);

 private:
  struct Entry {
    std::vector<std::uint8_t> bytes;  // the resource it was decoded from
    PaletteImage image;
    // One texture per keying; rebuilt when the brightness changes.
    std::unique_ptr<Texture> textures[2];
    int brightness[2] = {-1, -1};
    std::unique_ptr<WindowRuns> window;
  };
  Entry& entry(const BitmapSource& source, std::int32_t id);

  std::unordered_map<std::int32_t, Entry> entries_;
};

}  // namespace panelsim
