// What a failure code does to a gauge, for people: the elements whose failure lists name it,
// grouped by what they do while it is active ("frozen: 6 needles, 10 moving images (#3-#18)").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/element_view.h"

namespace panelsim {

struct FailureEffect {
  std::uint32_t code = 0;
  std::uint32_t reaction = 0;
  std::vector<int> elements;  // drawing-order numbers
};

// Every (code, reaction) the elements list, codes in increasing order, then reactions.
std::vector<FailureEffect> failure_effects(std::span<const ElementDescription> elements);

// "frozen" (reaction 3), "blanked" (reaction 1), or the code of a reaction the host ignores.
std::string reaction_meaning(std::uint32_t reaction);

// "frozen: 6 needles, 10 moving images (#3-#18)".
std::string describe_effect(const FailureEffect& effect, std::span<const ElementDescription> elements);

}  // namespace panelsim
