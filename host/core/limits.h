// The largest inputs the host takes, stated once. Every allocation it makes from outside input
// is bounded by one of these, checked where the input comes in; an input past one is one line
// naming the limit.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace panelsim {

// A panel, a panel.cfg window, a gauge's box and every frame the host draws: at most this many
// pixels a side (a picture that size is 1 GiB).
inline constexpr int MaxPictureSide = 16384;
// A panel.cfg, a scenario or a plan: at most this many bytes (the longest flight's plan is a
// few megabytes).
inline constexpr std::uintmax_t MaxInputFileBytes = 64u << 20;

// A scenario's click held at most this many seconds (at its rate): no knob is held for an hour,
// and a longer hold would only stretch the flight past its last event.
inline constexpr long MaxHoldSeconds = 3600;

// An input past one of the limits: what() is the line.
struct LimitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace panelsim
