/*
 * Turns the failure lists kept per element into one entry per pair of code and reaction, and words
 * such an entry for people. The element numbers are indexes into the span given to
 * failure_effects, so describe_effect needs the same span to name the right kinds.
 */
#include "core/failure_effects.h"

#include <map>
#include <utility>

#include "core/element_description.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

// "#3-#5, #9": runs of neighbouring numbers joined.
std::string numbers(const std::vector<int>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size();) {
    // j ends on the last number of the run: for 3, 4, 5, 9 it stops at index 2 and the next run
    // starts at index 3. A lone number leaves j equal to i and gets no second half.
    std::size_t j = i;
    while (j + 1 < list.size() && list[j + 1] == list[j] + 1) ++j;
    text += (text.empty() ? "#" : ", #") + std::to_string(list[i]);
    if (j > i) text += "-#" + std::to_string(list[j]);
    i = j + 1;
  }
  return text;
}

}  // namespace

std::vector<FailureEffect> failure_effects(std::span<const ElementDescription> elements) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<int>> found;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    for (const FailureReaction& f : elements[i].failures) {
      std::vector<int>& list = found[{f.failure, f.reaction}];
      // Elements are visited in increasing order, so an element that lists the same pair twice can
      // only repeat the last number; comparing with the back is enough.
      if (list.empty() || list.back() != static_cast<int>(i)) list.push_back(static_cast<int>(i));
    }
  }
  std::vector<FailureEffect> effects;
  for (auto& [key, list] : found) effects.push_back({key.first, key.second, std::move(list)});
  return effects;
}

std::string reaction_meaning(std::uint32_t reaction) {
  switch (reaction) {
    case gauge::ReactionFreeze:
      return "frozen";
    case gauge::ReactionBlank:
      return "blanked";
    default:
      return "reaction " + std::to_string(reaction) + ", which the host ignores";
  }
}

std::string describe_effect(const FailureEffect& effect, std::span<const ElementDescription> elements) {
  std::map<std::string, int> kinds;  // kind name -> how many
  for (int i : effect.elements) {
    // A number outside the span is left out of the counts but still appears in the closing list.
    if (i >= 0 && static_cast<std::size_t>(i) < elements.size())
      ++kinds[kind_name(elements[static_cast<std::size_t>(i)].kind)];
  }
  std::string text = reaction_meaning(effect.reaction) + ": ";
  bool first = true;
  for (const auto& [kind, count] : kinds) {
    text += (first ? "" : ", ") + std::to_string(count) + " " + kind + (count > 1 ? "s" : "");
    first = false;
  }
  return text + " (" + numbers(effect.elements) + ")";
}

}  // namespace panelsim
