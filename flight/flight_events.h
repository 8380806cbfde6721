// The moments of the built-in flight worth marking on its page: the ones a pilot would name
// (take-off, 10000 ft, Mach 0.4, yaw damper, lights, markers, failure) and every click.
#pragma once

#include <string>
#include <vector>

namespace flight {

struct Moment {
  double time;       // seconds from the start
  std::string kind;  // phase, click, failure (on), repair (off): what the page colours it by
  std::string what;
  unsigned failure = 0;  // a failure's or a repair's code
};

// In time order, up to `until` seconds.
std::vector<Moment> moments(double until);

}  // namespace flight
