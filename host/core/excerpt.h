// Outside text (a panel.cfg, a scenario, a plan, a module's name, a live request, a runner's
// line) as a message quotes it: never more than a line's first characters, and no byte that a
// terminal would act on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace panelsim {

inline constexpr std::size_t WordShown = 40;   // a key, a name, a number
inline constexpr std::size_t LineShown = 120;  // a whole line or value

// `text` with control and non-ASCII bytes escaped (\x1B), cut after its first `shown` bytes
// with "..." when longer. A backslash stays one: panel.cfg paths are Windows paths.
std::string excerpt(std::string_view text, std::size_t shown = WordShown);

}  // namespace panelsim
