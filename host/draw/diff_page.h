// The page a failed --expect writes: each differing frame as expected / now / difference (the
// changed pixels in magenta, all three zoomable, pixels kept square), and the first differing
// trace rows side by side with the differing fields marked. One self-contained HTML file: the
// pictures are inside it, so it can be kept or sent on as it is.
#pragma once

#include <filesystem>
#include <string>

#include "draw/expected_replay.h"

namespace panelsim {

// The page for `comparison` of the replay in `now` against `expected`. Throws PngError or
// std::runtime_error naming a picture that cannot be read.
std::string diff_page(const ReplayComparison& comparison, const std::filesystem::path& expected,
                      const std::filesystem::path& now, const std::string& title);

}  // namespace panelsim
