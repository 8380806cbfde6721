/*
 * Gathers the distinct bitmap identifiers a list of element descriptions can ask for, visiting
 * each kind for what it needs beyond its own.
 */
#include "core/element_bitmaps.h"

#include "core/element_kinds.h"
#include "host_vocabulary.h"

namespace panelsim {

std::set<std::int32_t> bitmap_ids(std::span<const ElementDescription> elements) {
  using gauge::ImageStep;
  std::set<std::int32_t> ids;
  for (const ElementDescription& e : elements) {
    ids.insert(e.bitmap_id);
    std::visit(Overloaded{
                   [](const StaticImageDescription&) {},
                   [](const NeedleDescription&) {},
                   [](const StringDescription&) {},
                   [&](const IconDescription& icon) {
                     // Image 0 is the bitmap inserted above, so counting starts at 1: bitmap_id 10
                     // with image_count 3 adds 10 + ImageStep and 10 + 2 * ImageStep.
                     for (int i = 1; i < icon.image_count; ++i) ids.insert(e.bitmap_id + ImageStep * i);
                   },
                   [&](const MovingImageDescription&) { ids.insert(e.bitmap_id + ImageStep); },
               },
               e.kind);
  }
  return ids;
}

}  // namespace panelsim
