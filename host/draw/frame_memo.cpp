#include "draw/frame_memo.h"

#include <algorithm>

namespace panelsim {

bool FrameMemo::changed(const GaugeFrame& frame) {
  const bool same = known_ && frame.elements.data() == elements_ && frame.elements.size() == count_ &&
                    frame.brightness == brightness_ &&
                    std::equal(frame.states.begin(), frame.states.end(), states_.begin(), states_.end());
  if (same) return false;
  elements_ = frame.elements.data();
  count_ = frame.elements.size();
  states_.assign(frame.states.begin(), frame.states.end());  // keeps its storage from update to update
  brightness_ = frame.brightness;
  known_ = true;
  return true;
}

}  // namespace panelsim
