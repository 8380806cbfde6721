// The live log's rows: of the trace, a row only when it says something new, so that a panel at
// rest logs nothing. An element's value, direction, text, image or visibility is logged when it
// differs from the last one logged for that element; a key event unless the gauge sent the same
// event with the same parameter at the update before (a stream, like the yaw damper's event at
// every update, is logged when it starts and when it changes); clicks, misses and the rest always.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "core/trace.h"

namespace panelsim {

class LogFilter {
 public:
  bool shows(const TraceRow& row);

 private:
  struct Last {
    std::string value, detail;
    long update = 0;
  };
  std::map<std::tuple<std::string, int, std::string>, Last> last_;  // by gauge, element, event
};

}  // namespace panelsim
