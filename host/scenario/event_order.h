// The order of a timeline's steps that fall at one update: the releases of held clicks that
// end then come first (a hold ends before a new press), then the rest in the order written.
#pragma once

namespace panelsim {

struct EventPlace {
  long at;     // the update
  int phase;   // -1 a held click's release, 0 every other step
  long order;  // as written: the step's number, or its event's place in the file
};

constexpr bool earlier(const EventPlace& a, const EventPlace& b) {
  return a.at != b.at ? a.at < b.at : a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
}

}  // namespace panelsim
