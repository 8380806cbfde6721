// What a gauge's picture was last drawn from, so that a gauge whose elements show as they did
// is not drawn again. A module loaded again may reuse the old one's memory: forget it then.
#pragma once

#include <cstddef>
#include <vector>

#include "core/element_view.h"

namespace panelsim {

class FrameMemo {
 public:
  // True when `frame` may draw otherwise than the frame remembered (or none is); remembers it.
  bool changed(const GaugeFrame& frame);
  void forget() { known_ = false; }

 private:
  const ElementDescription* elements_ = nullptr;
  std::size_t count_ = 0;
  std::vector<ElementState> states_;
  double brightness_ = 1;
  bool known_ = false;
};

}  // namespace panelsim
