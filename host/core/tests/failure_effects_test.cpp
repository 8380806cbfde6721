// Failure codes said for people: which elements react and how, runs of numbers joined.
#include "core/failure_effects.h"

#include <gtest/gtest.h>

namespace {

using namespace panelsim;

ElementDescription element(ElementKindDescription kind, std::vector<FailureReaction> failures) {
  ElementDescription e;
  e.kind = kind;
  e.failures = std::move(failures);
  return e;
}

TEST(FailureEffects, EachCodeByReactionWithItsElements) {
  // An element's position here is the number after # in the expected text. Code 6 is listed before
  // 3, yet the effects come out ordered by code.
  const std::vector<ElementDescription> elements = {
      element(StaticImageDescription{}, {}),
      element(NeedleDescription{}, {{6, 3}, {3, 1}}),
      element(NeedleDescription{}, {{6, 3}, {3, 1}}),
      element(MovingImageDescription{}, {{6, 3}, {3, 1}}),
      element(IconDescription{}, {}),
      element(StringDescription{}, {{6, 3}, {9, 7}}),
  };
  std::vector<std::string> lines;
  for (const FailureEffect& e : failure_effects(elements))
    lines.push_back(std::to_string(e.code) + " " + describe_effect(e, elements));
  // Code 6 reaches elements 1, 2, 3 and 5; element 4 has no failures, so the run breaks into #1-#3
  // and #5. Counts go by kind, which is why the two needles share one entry.
  const std::vector<std::string> expected = {
      "3 blanked: 1 moving image, 2 needles (#1-#3)",
      "6 frozen: 1 moving image, 2 needles, 1 string (#1-#3, #5)",
      "9 reaction 7, which the host ignores: 1 string (#5)",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
