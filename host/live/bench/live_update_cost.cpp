// The cost of one update of a big live panel, for callgrind to count: run as
//   valgrind --tool=callgrind --collect-atstart=no panelsim_live_update_cost ASI OMI NAV1 NAV2 [UPDATES]
// The four modules 50 times over (200 gauges, as big_panel_bench.py places them), the
// airspeed sweeping, a press on the first NAV 1's transfer button every 20 updates, and four
// pages reading their news after every update, after warm-up updates have made every first
// drawing. It prints the processor time an update took, all threads together (the panel's and
// the pages' work, not the HTTP sending), which the machine's load sways somewhat. Callgrind's
// counts between the toggles below were seen to hold the pages' work only, not the panel's
// thread: read the printed time for the whole.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "host_vocabulary.h"
#include "live/live_session.h"

namespace {

using panelsim::LiveSession;
using panelsim::NewsCursor;

constexpr int Copies = 50, Columns = 10, TileWidth = 544, TileHeight = 360, Pages = 4;
constexpr int TransferX = 383 + 128, TransferY = 12 + 74;  // the first NAV 1's transfer button

struct Placed {
  const char* name;
  int module;  // argv index
  int x, y;
};
constexpr Placed Tile[] = {{"asi", 1, 12, 12}, {"omi", 2, 296, 79}, {"nav1", 3, 383, 12}, {"nav2", 4, 383, 184}};

panelsim::LiveOptions big_panel(char** argv) {
  panelsim::LiveOptions options;
  options.rate = 18;
  options.width = Columns * TileWidth;
  options.height = (Copies + Columns - 1) / Columns * TileHeight;
  for (int n = 0; n < Copies; ++n) {
    const int ox = n % Columns * TileWidth, oy = n / Columns * TileHeight;
    for (const Placed& p : Tile) {
      options.gauges.push_back({std::string(p.name) + "_" + std::to_string(n), argv[p.module], ox + p.x, oy + p.y});
    }
  }
  options.initial = {panelsim::SetStep{gauge::TokenAirspeed, 120}, panelsim::SetStep{24, 0x1080},
                     panelsim::SetStep{27, 0x1170}};
  return options;
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double airspeed(long i) { return 60 + 340 * ((i / 72) % 2 ? 1 - (i % 72) / 72.0 : (i % 72) / 72.0); }

// One update taken and its news read by every page, as the server's page threads read it.
void step(LiveSession& session, std::vector<NewsCursor>& pages, long i) {
  session.submit(panelsim::SetStep{gauge::TokenAirspeed, airspeed(i)});
  if (i % 20 == 0) {
    session.submit(panelsim::PressInput{TransferX, TransferY});
    session.submit(panelsim::ReleaseInput{});
  }
  session.submit(panelsim::StepInput{}, i + 1);
  for (NewsCursor& page : pages) {
    const long before = page.state;
    while (page.state == before) {
      if (!session.news(page, std::chrono::seconds(10))) throw std::runtime_error("the session stopped");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: panelsim_live_update_cost ASI OMI NAV1 NAV2 [UPDATES]\n");
    return 2;
  }
  const long updates = argc > 5 ? std::atol(argv[5]) : 100;
  constexpr long WarmUp = 10;
  try {
    LiveSession session(big_panel(argv));
    session.submit(panelsim::PauseInput{true});
    session.run();
    std::vector<NewsCursor> pages(Pages);
    for (long i = 0; i < WarmUp; ++i) step(session, pages, i);
    const double start = cpu_seconds();
    CALLGRIND_TOGGLE_COLLECT;
    for (long i = WarmUp; i < WarmUp + updates; ++i) step(session, pages, i);
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("processor time per update: %.2f ms\n", 1000 * (cpu_seconds() - start) / static_cast<double>(updates));
    session.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "panelsim_live_update_cost: %s\n", e.what());
    return 1;
  }
  return 0;
}
