// Truncation of a 64-bit real toward zero into an unsigned 32-bit whole number, defined for
// every input. Inside (-1, 2^32) the result is exactly the plain conversion's; outside it the
// plain conversion is undefined, so: NaN and values at or below -1 give 0, values at or above
// 2^32 (and +infinity) give 0xFFFFFFFF.
#pragma once

#include <cstdint>

namespace gauge {

constexpr std::uint32_t truncate_to_u32(double x) {
  if (!(x > -1.0)) return 0;  // also NaN
  if (x >= 4294967296.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(x);
}

}  // namespace gauge
