/*
 * Answers whether a gauge must be drawn again by holding each incoming frame against a copy of the
 * last one that differed. Only a differing frame replaces that copy, so a run of equal frames is
 * measured against the first of them.
 */
#include "draw/frame_memo.h"

#include <algorithm>
#include <bit>

namespace panelsim {
namespace {

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

bool draws_alike(const ElementState& a, const ElementState& b) {
  return a.draw_flags == b.draw_flags && a.blanked == b.blanked && same_bits(a.needle_degrees, b.needle_degrees) &&
         same_bits(a.moving_x, b.moving_x) && same_bits(a.moving_y, b.moving_y) && a.icon_image == b.icon_image &&
         a.text == b.text;
}

bool FrameMemo::changed(const GaugeFrame& frame, std::uint64_t load) {
  // The element list is compared by address and length, not by content, so `load` must change
  // whenever the records do.
  const bool same = known_ && load == load_ && frame.elements.data() == elements_ && frame.elements.size() == count_ &&
                    same_bits(frame.brightness, brightness_) && std::ranges::equal(frame.states, states_, draws_alike);
  if (same) return false;
  load_ = load;
  elements_ = frame.elements.data();
  count_ = frame.elements.size();
  states_.assign(frame.states.begin(), frame.states.end());  // keeps its storage from update to update
  brightness_ = frame.brightness;
  known_ = true;
  return true;
}

}  // namespace panelsim
