/*
 * Checks the text that a search produces against lines built from the row tables and the message.
 * One table of all eight tick combinations drives both the single-press test and the test of pairs
 * of presses: the real text is split into lines and compared with the lines its section list calls
 * for. Separate tests hold the tables themselves to fixed counts, a row form and plain ASCII,
 * which the comparison alone could not judge.
 */
#include "catalogue_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "center_design.h"

namespace catalogue {
namespace {

// Splits a text at CR LF; the text must end with CR LF (or be empty).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "last line has no CR LF";
    // Without this break, npos + 2 would wrap round to 1 and send the loop back to the start of
    // the text.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

enum Section { Boeing, Airbus, Message };

// Joins the sections in the order given, so a section list fixes the order of the text as well as
// its content.
std::vector<std::string> expected_lines(const std::vector<Section>& sections) {
  std::vector<std::string> lines;
  for (Section s : sections) {
    if (s == Boeing) lines.insert(lines.end(), boeing_rows.begin(), boeing_rows.end());
    if (s == Airbus) lines.insert(lines.end(), airbus_rows.begin(), airbus_rows.end());
    if (s == Message) lines.emplace_back(other_panels_message);
  }
  return lines;
}

struct SearchCase {
  GroupChoice choice;
  std::vector<Section> sections;
};

const SearchCase search_cases[] = {
    {{false, false, false}, {}},
    {{true, false, false}, {Boeing}},
    {{false, true, false}, {Airbus}},
    {{false, false, true}, {Message}},
    {{true, true, false}, {Boeing, Airbus}},
    {{true, false, true}, {Boeing, Message}},
    {{false, true, true}, {Airbus, Message}},
    {{true, true, true}, {Boeing, Airbus, Message}},
};

TEST(CatalogueText, EveryCheckStateCombination) {
  for (const SearchCase& c : search_cases) {
    const GroupChoice g = c.choice;
    SCOPED_TRACE(testing::Message() << "boeing " << g.boeing << " airbus " << g.airbus << " other " << g.other_panels);
    const std::string text = catalogue_text(g);
    EXPECT_EQ(lines_of(text), expected_lines(c.sections));
    if (!text.empty()) {
      EXPECT_TRUE(text.ends_with("\r\n"));
    }
  }
}

TEST(CatalogueText, NothingTickedIsEmpty) { EXPECT_EQ(catalogue_text({}), ""); }

TEST(CatalogueText, MessageAloneIsOneLine) {
  // The message is spelled out here, doubled "not" included, so a change to the constant that the
  // other tests compare with is noticed.
  EXPECT_EQ(catalogue_text({false, false, true}), "This option is not not available at this moment.\r\n");
}

// A press's text is its ticks' alone, whatever the press before it was (nothing carried over).
TEST(CatalogueText, EachPressIsIndependentOfThePressBefore) {
  // Runs all 64 ordered pairs, a choice following itself included.
  for (const SearchCase& before : search_cases) {
    for (const SearchCase& c : search_cases) {
      (void)catalogue_text(before.choice);
      const GroupChoice g = c.choice;
      EXPECT_EQ(lines_of(catalogue_text(g)), expected_lines(c.sections))
          << "boeing " << g.boeing << " airbus " << g.airbus << " other " << g.other_panels << " after boeing "
          << before.choice.boeing << " airbus " << before.choice.airbus << " other " << before.choice.other_panels;
    }
  }
}

TEST(CatalogueRows, CountsAndForm) {
  ASSERT_EQ(boeing_rows.size(), 44u);
  ASSERT_EQ(airbus_rows.size(), 12u);
  auto check = [](std::string_view row, std::string_view prefix) {
    SCOPED_TRACE(std::string(row));
    EXPECT_TRUE(row.starts_with(prefix));
    EXPECT_TRUE(row.ends_with("."));
    // The added 1 is the closing full stop: after an eight-character prefix a row needs at least
    // ten characters, one of them between prefix and stop.
    EXPECT_GT(row.size(), prefix.size() + 1) << "names a model";
    EXPECT_EQ(row.find_first_of("\r\n"), std::string_view::npos);
  };
  for (std::string_view row : boeing_rows) check(row, "-Boeing ");
  for (std::string_view row : airbus_rows) check(row, "-Airbus ");
}

// The program hands its texts to the ANSI functions: plain ASCII reads the same in code page 1252
// and in every other ANSI code page a Windows 98 may run with.
TEST(CatalogueTexts, EveryTextIsPlainAscii) {
  auto plain = [](std::string_view text) {
    for (char c : text) {
      // Where char is signed, bytes above 0x7f are negative and fail the first comparison; where
      // it is unsigned, they fail the second.
      if (c != '\r' && c != '\n' && (c < 0x20 || c > 0x7e)) return false;
    }
    return true;
  };
  for (const ControlDesign& c : center_controls) {
    if (c.text) {
      EXPECT_TRUE(plain(c.text)) << c.name;
    }
  }
  for (std::string_view row : boeing_rows) EXPECT_TRUE(plain(row)) << row;
  for (std::string_view row : airbus_rows) EXPECT_TRUE(plain(row)) << row;
  EXPECT_TRUE(plain(other_panels_message));
}

}  // namespace
}  // namespace catalogue
