// The live log's rows: of the trace, a row only when it says something new, so that a panel at
// rest logs nothing. An element's value, direction, text, image or visibility is logged when it
// differs from the last one logged for that element; a key event unless the gauge sent the same
// event with the same parameter at the update before (a stream, like the yaw damper's event at
// every update, is logged when it starts and when it changes); clicks, misses and the rest always.
//
// What was last logged is kept by gauge key and element, each text in a buffer of its own that
// is written over: a big panel's trace is thousands of rows an update, most of them repeats.
#pragma once

#include <string>
#include <vector>

#include "core/trace.h"

namespace panelsim {

class LogFilter {
 public:
  bool shows(const TraceRowView& row);

 private:
  struct Last {
    bool seen = false;
    std::string value, detail;
    long update = 0;
  };
  struct KeyStream {
    std::string id;  // the key row's detail: the event id and its name
    Last last;
  };
  struct GaugeRows {
    std::vector<Last> states;  // by element (from -1) and state event
    std::vector<KeyStream> keys;
  };
  Last& state(const TraceRowView& row);
  Last& key(const TraceRowView& row);

  std::vector<GaugeRows> gauges_;  // by gauge key
};

}  // namespace panelsim
