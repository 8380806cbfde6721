/*
 * Builds the list of marked moments by sampling the flight's state at fixed steps and noting where
 * a watched condition changes its value. Each watch pairs a reading with a function that names the
 * change. The scheduled events up to the same limit are added afterwards, and one sort puts both
 * kinds in time order.
 */
#include "flight_events.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "profile.h"

namespace flight {
namespace {

// Crossings are found to this step, well under the page's resolution of one frame.
constexpr double Step = 0.05;

constexpr const char* MarkerNames[] = {"", "outer marker", "middle marker", "inner marker"};

// A condition that changes during the flight, and what each change is called.
struct Watch {
  std::function<int(const State&)> reading;
  std::function<std::string(int before, int after)> name;  // "" for a change not worth marking
};

std::vector<Watch> watches() {
  return {
      {[](const State& s) { return s.altitude > 0 ? 1 : 0; },
       [](int, int after) { return after ? "take-off" : "touch-down"; }},
      {[](const State& s) { return s.altitude >= 10000 ? 1 : 0; },
       [](int, int after) { return after ? "climbing through 10000 ft" : "descending through 10000 ft"; }},
      {[](const State& s) { return s.mach >= 0.4 ? 1 : 0; },
       [](int, int after) { return after ? "Mach 0.4 reached" : "below Mach 0.4"; }},
      {[](const State& s) { return s.yaw_damper; },
       [](int, int after) { return after ? "yaw damper on" : "yaw damper off"; }},
      {[](const State& s) { return s.light; },
       [](int, int after) { return after ? "panel lights on" : "panel lights off"; }},
      {[](const State& s) { return s.marker; },
       [](int, int after) { return after ? std::string(MarkerNames[std::clamp(after, 0, 3)]) : std::string(); }},
  };
}

}  // namespace

std::vector<Moment> moments(double until) {
  std::vector<Moment> out;
  for (const Watch& w : watches()) {
    // The state at time 0 is the baseline, so a condition that already holds then gets no mark.
    int last = w.reading(state_at(0));
    for (int i = 1; i * Step <= until; ++i) {
      // Multiplying avoids the rounding error that repeated adding would build up. A change is
      // stamped with the first sample that shows it: one at 12.32 s is marked at 12.35 s.
      const double t = i * Step;
      const int now = w.reading(state_at(t));
      if (now == last) continue;
      if (std::string name = w.name(last, now); !name.empty()) out.push_back({t, "phase", std::move(name)});
      // Updated even when the change has no name, so that leaving a marker counts and the next
      // pass over one is seen.
      last = now;
    }
  }
  for (const Event& e : events()) {
    if (e.time > until) continue;
    const char* kind = e.kind == EventKind::Click ? "click" : e.kind == EventKind::FailureOn ? "failure" : "repair";
    out.push_back({e.time, kind, e.what, e.kind == EventKind::Click ? 0u : static_cast<unsigned>(e.failure)});
  }
  // At equal times the stable sort keeps phases ahead of events.
  std::stable_sort(out.begin(), out.end(), [](const Moment& a, const Moment& b) { return a.time < b.time; });
  return out;
}

}  // namespace flight
