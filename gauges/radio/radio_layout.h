// Geometry of the radio face, in pixels of bitmap 256 (origin top-left, y down). The records
// and the artwork generator both read it, so the text boxes stay inside the display and the
// mouse areas over the button and the knob.
#pragma once

#include <cstdint>

namespace radio::layout {

struct Box {
  std::int32_t x, y, width, height;
};

inline constexpr std::int32_t FaceWidth = 149;
inline constexpr std::int32_t FaceHeight = 163;

// The two text lines; the host fills each box black and centres the text in it.
inline constexpr Box ActiveTextBox = {17, 19, 97, 26};
inline constexpr Box StandbyTextBox = {17, 51, 97, 26};

// The display: a light grey frame around the near-black glass.
inline constexpr Box DisplayFrame = {14, 15, 106, 64};
inline constexpr Box DisplayGlass = {16, 17, 102, 60};

// Mouse areas: the transfer button and the four quarters of the knob (left lowers, right
// raises; the upper row steps whole megahertz, the lower row the fraction).
inline constexpr Box TransferArea = {121, 61, 14, 26};
inline constexpr Box WholeDownArea = {70, 100, 27, 27};
inline constexpr Box WholeUpArea = {97, 100, 27, 27};
inline constexpr Box FractionDownArea = {70, 128, 27, 27};
inline constexpr Box FractionUpArea = {97, 128, 27, 27};

constexpr bool contains(const Box& outer, const Box& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}
static_assert(contains(DisplayGlass, ActiveTextBox) && contains(DisplayGlass, StandbyTextBox));
static_assert(contains(DisplayFrame, DisplayGlass));

}  // namespace radio::layout
