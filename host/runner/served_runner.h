// Runners served between commands: `panelsim runner --serve` (runner_server.h) keeps a runner
// started under Wine, so that Wine's start-up is paid once, and lends each later command that
// would start the same runner a fresh one of its own. They meet at a socket in a folder that
// is this user's alone: $XDG_RUNTIME_DIR/panelsim, else /tmp/panelsim-UID (mode 0700, owned by
// the user, no symbolic link); each side checks that the other runs as the same user. One
// socket per runner, Wine, prefix and Wine settings, so a command only ever gets the runner it
// would have started itself.
#pragma once

#include <optional>
#include <string>

#include "runner/child_process.h"
#include "runner/runner_location.h"

namespace panelsim::runner {

struct ServedPlace {
  std::string folder;  // "" when there is no safe one; `why` says what is wrong
  std::string socket;
  std::string lock;
  std::string why;
};

// The same command with its runner and programs named by whole paths, as it is served: the
// runners it lends start in other folders.
RunnerCommand from_anywhere(RunnerCommand command);

// Where the runner of `command` is served; makes the folder when it is not there.
ServedPlace served_place(const RunnerCommand& command);

// A connection to the server at `place`, checked to run as this user; -1 when none answers.
int connect_to_server(const ServedPlace& place);

// A runner lent by the server of `command`'s runner, started in this process's folder; nullopt
// when none is served (or its server does not answer as it should).
std::optional<LentChild> borrow_served_runner(const RunnerCommand& command);

}  // namespace panelsim::runner
