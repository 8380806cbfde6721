// The lit lamps: the four marker images and the lit YD OFF legend, and the legend lettering
// that the face also carries, unlit.
#pragma once

#include "canvas.h"

namespace omi_art {

// Marker image i: 0 none, 1 outer (blue), 2 middle (amber), 3 inner (white).
art::Canvas marker_image(int index);
art::Canvas lit_legend();

// UPPER YD OFF over LOWER YD OFF in the legend box whose top-left corner is `origin`.
void draw_legend_text(art::Canvas& canvas, art::Point origin, art::Rgb colour);

}  // namespace omi_art
