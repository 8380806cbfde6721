// Pictures scaled with a tent filter, widened when shrinking so every source pixel counts (no
// aliasing); done in premultiplied floats, rows first, then columns.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "draw/rgba_image.h"

namespace panelsim {

RgbaImage resize_image(const RgbaImage& source, int width, int height);

// One picture scaled again and again as it changes (a replay's frames onto the contact sheet):
// it keeps the source it last scaled, and works again only the targets that read a source
// pixel that changed, exactly as resize_image works them, so the result is resize_image's to
// the bit.
class KeptResize {
 public:
  KeptResize();
  ~KeptResize();
  KeptResize(KeptResize&&) noexcept;
  KeptResize& operator=(KeptResize&&) noexcept;

  const RgbaImage& update(const RgbaImage& source, int width, int height);

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

}  // namespace panelsim
