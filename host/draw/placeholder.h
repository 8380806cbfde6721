// What stands in a gauge's box when its module or gauge is not there: a thin outline, light
// hatching over whatever lies under it, and the module!gauge text fitted inside, legible at 1x.
#pragma once

#include <string_view>

#include "draw/rgba_image.h"
#include "draw/text_renderer.h"

namespace panelsim {

// The outline's colour: amber, something to look at.
inline constexpr Rgba PlaceholderOutline = rgba(232, 196, 64);

// Draws into `box` of `target`, clipped to it; the label is UTF-8.
void draw_placeholder(RgbaImage& target, const TextBox& box, std::string_view label, TextRenderer& text);

}  // namespace panelsim
