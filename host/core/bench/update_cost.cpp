// The cost of one update of a gauge, for callgrind to count: run as
//   valgrind --tool=callgrind --collect-atstart=no panelsim_update_cost MODULE [UPDATES [TRACE]]
// it collects only inside the measured updates (the host's work and the gauge's routines it
// calls), after warm-up updates have made every first reading. With TRACE, a file, the
// update also writes its trace rows there as a replay does; without, no trace is wanted.
// scripts/bench reads the totals.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/panel.h"
#include "host_vocabulary.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: panelsim_update_cost MODULE [UPDATES [TRACE]]\n");
    return 2;
  }
  const long updates = argc > 2 ? std::atol(argv[2]) : 1000;
  constexpr int WarmUp = 50;
  try {
    std::unique_ptr<std::ofstream> file;
    if (argc > 3) file = std::make_unique<std::ofstream>(argv[3], std::ios::binary);
    if (file && !*file) throw std::runtime_error(std::string(argv[3]) + ": cannot write");
    panelsim::Trace trace(file.get());  // without a file, rows go nowhere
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
