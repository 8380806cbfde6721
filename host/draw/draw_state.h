// What the drawing code needs from the host core to draw one gauge.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "records.h"

namespace panelsim {

// State the host keeps per element between updates.
struct ElementDrawState {
  double needle_degrees = 0;  // needle: current direction, degrees clockwise from straight up
  double moving_y = 0;        // moving image: last vertical driving value (from y_value_routine)
  double moving_x = 0;        // moving image: last horizontal driving value
};

struct GaugeDrawInput {
  const gauge::ElementHeader* root = nullptr;
  // State of an element, or null when the host has none yet (draw it at rest).
  std::function<const ElementDrawState*(const gauge::ElementHeader*)> state;
  // A bitmap resource of the module by identifier, as Windows stores it (BITMAPINFOHEADER,
  // palette, pixels); empty when the module has none under that identifier.
  std::function<std::span<const std::uint8_t>(std::int32_t id)> bitmap;
  // Panel night dimming: 1 = full brightness; elements without DrawBright are multiplied by it.
  double brightness = 1.0;
  // True while an active failure blanks the element (reaction 1): it is not drawn (its
  // children still are). Reaction 3 (freeze) is the core's business: it stops refreshing the element.
  std::function<bool(const gauge::ElementHeader*)> blanked;
};

}  // namespace panelsim
