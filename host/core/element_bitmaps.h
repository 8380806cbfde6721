// The bitmaps a gauge's drawing asks its module for.
#pragma once

#include <cstdint>
#include <set>
#include <span>

#include "core/element_view.h"

namespace panelsim {

// Each element's own bitmap, an icon's further images and a drum's mask, ImageStep
// identifiers apart.
std::set<std::int32_t> bitmap_ids(std::span<const ElementDescription> elements);

}  // namespace panelsim
