/*
 * A row is compared with the one remembered for its slot, and its texts then replace the
 * remembered ones. shows() first lets through rows that have no slot, then makes room for the
 * gauge, and only then asks state() or key() for the slot, since both index gauges_ unchecked.
 * Rows have to come in update order for repeated keys to be recognized.
 */
#include "live/log_filter.h"

#include <algorithm>

namespace panelsim {
namespace {

// The events an element has a state of: value, direction, text, image and visible, in a row.
constexpr int FirstState = static_cast<int>(TraceEvent::Value);
constexpr int States = static_cast<int>(TraceEvent::Visible) - FirstState + 1;

bool is_state(TraceEvent event) {
  const int e = static_cast<int>(event);
  return e >= FirstState && e < FirstState + States;
}

}  // namespace

LogFilter::Last& LogFilter::state(const TraceRowView& row) {
  std::vector<Last>& states = gauges_[static_cast<std::size_t>(row.gauge_key)].states;
  // Element -1 takes the first five slots, so the text of element 2 lands at (2 + 1) * 5 + 2 = 17.
  const auto at = static_cast<std::size_t>((row.element + 1) * States + static_cast<int>(row.event) - FirstState);
  if (at >= states.size()) states.resize(at + 1);
  return states[at];
}

// One stream per gauge and event id (the detail names the id).
LogFilter::Last& LogFilter::key(const TraceRowView& row) {
  std::vector<KeyStream>& keys = gauges_[static_cast<std::size_t>(row.gauge_key)].keys;
  const auto found = std::find_if(keys.begin(), keys.end(), [&](const KeyStream& k) { return k.id == row.detail; });
  if (found != keys.end()) return found->last;
  return keys.emplace_back(KeyStream{std::string(row.detail), {}}).last;
}

bool LogFilter::shows(const TraceRowView& row) {
  const bool is_key = row.event == TraceEvent::Key;
  if (!is_key && (!is_state(row.event) || row.element < -1)) return true;
  if (row.gauge_key < 0) return true;
  if (static_cast<std::size_t>(row.gauge_key) >= gauges_.size())
    gauges_.resize(static_cast<std::size_t>(row.gauge_key) + 1);
  Last& last = is_key ? key(row) : state(row);
  bool shown = true;
  if (last.seen) {
    shown = is_key ? !(last.value == row.value && last.update == row.update - 1)
                   : !(last.value == row.value && last.detail == row.detail);
  }
  // A hidden key row still moves the update on: equal keys at 10, 11 and 12 show only the first,
  // and one at 14 shows again.
  if (shown || is_key) {
    last.seen = true;
    last.value.assign(row.value);
    if (!is_key) last.detail.assign(row.detail);
    last.update = row.update;
  }
  return shown;
}

}  // namespace panelsim
