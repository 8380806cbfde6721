// `panelsim runner --serve`: a process of its own, in the background, that keeps one runner
// started ahead (Wine up, its Hello waiting) and lends it to the next command that would start
// the same runner (served_runner.h), then starts the next. Each command gets a runner of its
// own, started in that command's folder, so nothing of one command's modules reaches another;
// the runner ends when that command is done with it, as one it started would. The server ends
// after `idle` with no runner lent, or at `panelsim runner --stop`.
#pragma once

#include <chrono>

#include "runner/runner_location.h"

namespace panelsim::runner {

inline constexpr std::chrono::seconds DefaultIdle{15 * 60};

// Starts the server and returns once it listens: 0, with a line saying where and until when;
// 0 too when one already serves this runner; 1 with one line when it cannot.
int start_runner_server(const RunnerCommand& command, std::chrono::seconds idle);

// Asks the server of this runner to end: 0 once it has (or when none serves it), 1 when it
// does not answer.
int stop_runner_server(const RunnerCommand& command);

}  // namespace panelsim::runner
