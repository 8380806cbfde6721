// The cost of one update of a gauge when no trace is wanted, for callgrind to count: run as
//   valgrind --tool=callgrind --collect-atstart=no panelsim_update_cost MODULE [UPDATES]
// it collects only inside the measured updates (the host's work and the gauge's routines it
// calls), after warm-up updates have made every first reading. scripts/bench reads the totals.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "host_vocabulary.h"
#include "panel.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: panelsim_update_cost MODULE [UPDATES]\n");
    return 2;
  }
  const long updates = argc > 2 ? std::atol(argv[2]) : 1000;
  constexpr int WarmUp = 50;
  try {
    panelsim::Trace trace;  // rows go nowhere
    panelsim::Panel panel(trace);
    panel.add_gauge("gauge", argv[1]);
    panel.start();
    // Airspeed sweeping up and down, so needles turn and drums roll as in flight.
    auto airspeed = [](long i) { return 250 + 150 * ((i / 400) % 2 ? 1 - (i % 400) / 400.0 : (i % 400) / 400.0); };
    for (long i = 0; i < WarmUp; ++i) {
      panel.simulator().set_variable(gauge::TokenAirspeed, airspeed(i));
      panel.tick();
    }
    for (long i = 0; i < updates; ++i) {
      panel.simulator().set_variable(gauge::TokenAirspeed, airspeed(WarmUp + i));
      CALLGRIND_TOGGLE_COLLECT;
      panel.tick();
      CALLGRIND_TOGGLE_COLLECT;
    }
    panel.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "panelsim_update_cost: %s\n", e.what());
    return 1;
  }
  return 0;
}
