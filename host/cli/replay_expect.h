// `replay --expect DIR` and `replay --update DIR`: a replay checked against, or kept as, the
// replay expected of it (expected_replay.h).
#pragma once

#include <functional>
#include <string>

namespace panelsim {

struct ExpectRequest {
  std::string output;  // where the replay goes; "" for a temporary folder, removed afterwards
  std::string expect;  // compare with this folder, or
  std::string update;  // make this folder expect the replay
};

// Runs `replay` into the output folder, then compares or updates. A difference is one line per
// differing frame and the first differing trace rows on stderr, and DIR-diff.html, then
// ExitDiffers; equal, a stale DIR-diff.html is removed. Returns the replay's own status when it
// failed.
int replay_expecting(const ExpectRequest& request, const std::function<int(const std::string& dir)>& replay);

// The page written beside an expected folder when a replay differs from it.
std::string diff_page_path(const std::string& expect_dir);

}  // namespace panelsim
