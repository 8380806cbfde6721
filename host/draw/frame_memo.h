// What a gauge's picture was last drawn from, so that a gauge whose elements show as they did
// is not drawn again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/element_view.h"

namespace panelsim {

// Bit for bit: -0 and 0 may draw apart, and a NaN draws as itself.
bool draws_alike(const ElementState& a, const ElementState& b);

class FrameMemo {
 public:
  // True when `frame`, of the module's loading `load` (GaugeView::load), may draw otherwise
  // than the frame remembered (or none is); remembers it. The loading tells a module loaded
  // again apart even where its records reuse the old one's memory.
  bool changed(const GaugeFrame& frame, std::uint64_t load);
  void forget() { known_ = false; }

 private:
  std::uint64_t load_ = 0;
  const ElementDescription* elements_ = nullptr;
  std::size_t count_ = 0;
  std::vector<ElementState> states_;
  double brightness_ = 1;
  bool known_ = false;
};

}  // namespace panelsim
