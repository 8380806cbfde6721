// The painted plate every panel bitmap starts from: an edge, the glare shield along the top, a
// frame round each instrument box (where its panel.cfg puts the gauges) and a screw head in
// each corner.
#pragma once

#include <span>

#include "canvas.h"

namespace art {

struct PanelBox {
  int x, y, w, h;
};

struct PlateColours {
  Rgb plate, edge, shield, frame, screw;
};

inline constexpr int PlateFrameMargin = 4;  // between a gauge box and its frame

inline Canvas panel_plate(int width, int height, int glare_shield, double top_screw_y, std::span<const PanelBox> boxes,
                          const PlateColours& colours) {
  Canvas c(width, height, colours.plate);
  c.frame_rect(0, 0, width, height, 3, colours.edge);
  c.fill_rect(0, 0, width, glare_shield, colours.shield);
  for (const PanelBox& b : boxes) {
    c.frame_rect(b.x - PlateFrameMargin, b.y - PlateFrameMargin, b.w + 2 * PlateFrameMargin, b.h + 2 * PlateFrameMargin,
                 3, colours.frame);
  }
  for (double x : {12.0, width - 12.0}) {
    for (double y : {top_screw_y, height - 12.0}) {
      c.fill_circle({x, y}, 5, colours.screw);
      c.line({x - 3.5, y + 3.5}, {x + 3.5, y - 3.5}, 1.2, colours.edge);
    }
  }
  return c;
}

}  // namespace art
