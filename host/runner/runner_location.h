// Where the runner is and how it is started. The runner is the 32-bit panelsim.exe, found as
//   1. the path given with --runner,
//   2. the environment variable PANELSIM_RUNNER,
//   3. panelsim.exe next to this panelsim,
//   4. the win32 build tree of this source tree (build/win32/host/cli/panelsim.exe).
// A Windows program runs under Wine (PANELSIM_WINE, else `wine` on the PATH) in a prefix of its
// own: WINEPREFIX when set, else `wineprefix` in the build tree holding the runner (as
// scripts/wine-run has it), else ~/.local/share/panelsim/wineprefix. Any other program is run as
// it is (a runner built natively, for tests).
#pragma once

#include <string>

#include "runner/child_process.h"

namespace panelsim::runner {

struct RunnerCommand {
  ChildCommand child;
  std::string runner;       // the runner program
  std::string wine_prefix;  // "" when not run under Wine
  bool own_prefix = false;  // panelsim chose the prefix (no WINEPREFIX), so may tune it
};

// Throws ChildError with a line that says what is missing and what to do about it.
RunnerCommand locate_runner(const std::string& given);

// Makes the Wine prefix once (wineboot under the prefix's lock file, shared with
// scripts/wine-run) and, in a prefix of its own, takes out of Wine's boot what the runner never
// uses (quiet_prefix.h) and starts Wine's server to stay 3 s after its last program, as
// scripts/wine-run does; throws ChildError when the prefix cannot be made.
void prepare_wine_prefix(const RunnerCommand& command);

}  // namespace panelsim::runner
