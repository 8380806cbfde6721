// Outside text in messages: the plan reader and the module search quote it escaped and cut.
#include <gtest/gtest.h>

#include <sstream>

#include "core/excerpt.h"
#include "core/module_search.h"
#include "core/plan.h"
#include "core/tests/hostile_texts.h"

namespace panelsim {
namespace {

using testing::clean_message;
using testing::hostile_texts;

// The bound counts characters of the text before escaping takes effect on these cases: 40 letters
// are shown whole, while 41 give the first 40 and three dots. A backslash stays single, and the
// two bytes of an accented letter are escaped one by one.
TEST(Excerpt, EscapesWhatATerminalWouldActOnAndCutsAtItsBound) {
  struct Case {
    std::string text;
    std::size_t shown;
    std::string expected;
  };
  const Case cases[] = {
      {"gauge", WordShown, "gauge"},
      {"\x1B[31m", WordShown, "\\x1B[31m"},
      {"..\\Gauges\\nav \xC3\xA9", WordShown, "..\\Gauges\\nav \\xC3\\xA9"},
      {std::string(40, 'a'), WordShown, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {std::string(41, 'a'), WordShown, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..."},
      {std::string(121, 'b'), LineShown, std::string(120, 'b') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(excerpt(c.text, c.shown), c.expected);
}

// Returns the message of the PlanError, or an empty string when the plan is accepted, which the
// caller must check for.
std::string plan_error(const std::string& text) {
  std::istringstream in(text);
  try {
    read_plan(in, "p.plan");
  } catch (const PlanError& e) {
    return e.what();
  }
  return "";
}

std::string module_error(const std::string& name) {
  try {
    // The one folder given is meant not to exist, so that resolve fails and its message can be
    // read.
    ModuleSearch{{}, {"/nonexistent"}}.resolve(name);
  } catch (const ModuleNotFound& e) {
    return e.what();
  }
  return "";
}

TEST(QuotedText, EveryPlanAndModuleNameMessageIsOneCleanLine) {
  for (const auto& h : hostile_texts()) {
    const std::string texts[] = {
        plan_error("panelsim-plan 1\nu" + h.text + "x 1\n"),                     // a step
        plan_error("panelsim-plan 1\ngauge a m 0 0\nupdate 1" + h.text + "\n"),  // a number
        plan_error("panelsim-plan 1\ngauge a m 0 0\npress b" + h.text + " 1 1\n"),
        module_error("m" + h.text),
    };
    for (const std::string& message : texts) {
      // An empty message means that nothing was thrown, so this check keeps an accepted text from
      // passing as a clean one.
      EXPECT_FALSE(message.empty()) << h.what;
      EXPECT_TRUE(clean_message(message)) << h.what;
    }
  }
}

TEST(QuotedText, AModuleNameIsShownEscaped) {
  // The first 22 characters end just after ": lo", so the escaped name is compared in full and the
  // wording after it is left free.
  EXPECT_EQ(module_error("m\x1B[2J").substr(0, 22), "no module m\\x1B[2J: lo");
}

}  // namespace
}  // namespace panelsim
