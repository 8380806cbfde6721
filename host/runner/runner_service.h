// The runner's side of the protocol: `panelsim.exe runner` holds the gauges of one run on a
// panel of its own, with a mirror of the simulator's variables that the native side keeps up to
// date, and answers one request at a time (see protocol.h).
#pragma once

#include <cstdio>

namespace panelsim::runner {

// Says Hello on `out`, then serves requests from `in` until Quit or the end of `in`. Returns
// the process's exit status: 0 after Quit, 1 after a stream it could not read.
int serve(std::FILE* in, std::FILE* out);

}  // namespace panelsim::runner
