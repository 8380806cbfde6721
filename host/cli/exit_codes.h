// Exit status of panelsim, the same in every build.
#pragma once

#include "core/host_table.h"

namespace panelsim {

inline constexpr int ExitOk = 0;
inline constexpr int ExitModuleFault = 1;      // a module failed to load, failed its checks, or misbehaved
inline constexpr int ExitUsage = 2;            // a bad command line
inline constexpr int ExitTrap = TrapExitCode;  // 3: a module called a service the host does not provide
inline constexpr int ExitBadScenario = 4;      // a scenario or plan that cannot be read
inline constexpr int ExitOutput = 5;           // an output file that cannot be written
inline constexpr int ExitDiffers = 1;          // replay --expect: not as expected (as cmp and diff say it)

}  // namespace panelsim
