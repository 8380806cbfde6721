// Outside text in messages: every line a panel.cfg, a scenario or a runner's stderr gives back
// quotes it escaped and cut, however long or strange it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/plan.h"
#include "core/tests/hostile_texts.h"
#include "panel_cfg/panel_config.h"
#include "panel_cfg/panel_window.h"
#include "runner/error_lines.h"
#include "scenario/scenario.h"

namespace panelsim {
namespace {

using testing::clean_message;
using testing::hostile_texts;

// The warnings and the error of reading a panel.cfg and laying out its window 0.
std::vector<std::string> panel_messages(const std::string& text) {
  // Kept outside the try block so that warnings gathered before a throw are returned along with
  // the error.
  std::vector<std::string> messages;
  try {
    const PanelConfig config = parse_panel_config(text, "panel.cfg");
    for (const PanelNote& n : config.warnings) messages.push_back(n.what);
    for (const PanelNote& n : lay_out_window(config, 0, {"/nonexistent"}).warnings) messages.push_back(n.what);
  } catch (const PanelConfigError& e) {
    messages.push_back(e.what());
  }
  return messages;
}

// Only a refused scenario yields a message. Text that parses gives an empty list, which the test
// over all readers counts as a failure.
std::vector<std::string> scenario_messages(const std::string& text) {
  try {
    parse_scenario(text, "s.yaml");
  } catch (const PlanError& e) {
    return {e.what()};
  }
  return {};
}

std::vector<std::string> runner_lines(const std::string& text) {
  runner::ErrorLines lines;
  // The added newline completes the last line, and finish() hands over whatever feed still held
  // back.
  const std::string out = lines.feed(text + "\n") + lines.finish();
  std::vector<std::string> messages;
  // Splits at each newline and drops the newline itself: "a\nb\n" gives "a" and "b", then the
  // search from the end finds nothing and the loop stops.
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    messages.push_back(out.substr(at, end - at));
  }
  return messages;
}

struct Reader {
  const char* what;
  // A plain function pointer, so the lambdas in the table must capture nothing; runner_lines fits
  // as it is.
  std::vector<std::string> (*messages)(const std::string& hostile);
};

// Each row wraps the hostile text in just enough input to reach one place that quotes it. With the
// text Q, the first row makes the line oddQline under [Window00], which has no equals sign and so
// draws a warning.
const Reader Readers[] = {
    {"a panel.cfg line", [](const std::string& h) { return panel_messages("[Window00]\nodd" + h + "line\n"); }},
    {"a panel.cfg section", [](const std::string& h) { return panel_messages("[Window" + h + "\n"); }},
    {"a panel.cfg gauge line", [](const std::string& h) { return panel_messages("[Window00]\ngauge00=m" + h + "\n"); }},
    {"a panel.cfg module",
     [](const std::string& h) { return panel_messages("[Window00]\ngauge00=m" + h + "!g,1,2\n"); }},
    {"a panel.cfg bitmap", [](const std::string& h) { return panel_messages("[Window00]\nfile=b" + h + ".bmp\n"); }},
    {"a panel.cfg value", [](const std::string& h) { return panel_messages("[Window00]\nsize_mm=1" + h + "\n"); }},
    {"a scenario key", [](const std::string& h) { return scenario_messages("k" + h + "k: 1\n"); }},
    {"a scenario gauge name",
     [](const std::string& h) { return scenario_messages("gauges:\n  - {name: 'a " + h + "', module: m}\n"); }},
    {"a scenario module",
     [](const std::string& h) { return scenario_messages("gauges:\n  - {name: a, module: ' m" + h + "'}\n"); }},
    {"a scenario variable",
     [](const std::string& h) {
       return scenario_messages("gauges:\n  - {name: a, module: m}\ntimeline:\n  - {at: 1, set: {'v " + h + "': 1}}\n");
     }},
    {"a runner's line", runner_lines},
};

TEST(OutsideText, EveryMessageOfEveryReaderIsOneCleanLine) {
  for (const Reader& reader : Readers) {
    for (const auto& h : hostile_texts()) {
      const std::vector<std::string> messages = reader.messages(h.text);
      // Without this check, a reader that accepted the text silently would pass, as the loop below
      // would have nothing to test.
      EXPECT_FALSE(messages.empty()) << reader.what << ", " << h.what;
      for (const std::string& m : messages) EXPECT_TRUE(clean_message(m)) << reader.what << ", " << h.what;
    }
  }
}

TEST(OutsideText, AQuotedLineShowsItsFirst120CharactersEscaped) {
  const std::string line(200, 'y');
  // The limit counts characters before escaping: the escape byte is one of the 120 although it
  // prints as four, which leaves room for 119 of the 200 y's.
  EXPECT_EQ(panel_messages("[Window00]\n\x1B" + line + "\n").at(0),
            "'\\x1B" + std::string(119, 'y') + "...' is not KEY=VALUE; the simulator skips the line");
}

TEST(OutsideText, ARunnersLineKeepsWhoSpeaksAndCutsWhatItSays) {
  const std::string path = "/home/pilot/" + std::string(100, 'p') + "/nav.gau";
  runner::ErrorLines lines;
  // The limit applies only to what follows the speaker: the path, itself 120 characters long,
  // stays whole, while 130 z's are cut to 120. The carriage return is dropped with the line end,
  // and the second line, which names no speaker, is still escaped.
  EXPECT_EQ(lines.feed(path + ": " + std::string(130, 'z') + "\r\nwine\x1B[2J\n"),
            path + ": " + std::string(120, 'z') + "...\nwine\\x1B[2J\n");
  // A line without its newline is held back until finish(), which ends it.
  EXPECT_EQ(lines.feed("unended"), "");
  EXPECT_EQ(lines.finish(), "unended\n");
}

TEST(OutsideText, ARunnerFloodingItsStderrIsCutWithANote) {
  runner::ErrorLines lines;
  std::string out;
  // 1000 lines of 100 bytes make 100,000 bytes, well past the 16,384 that the note speaks of.
  for (int i = 0; i < 1000; ++i) out += lines.feed(std::string(99, 'f') + "\n");
  out += lines.finish();
  const std::string note = "panelsim: the runner's further messages are left out (past its first 16 KiB)\n";
  // Stops the test here if the output is shorter than the note, since the unsigned subtraction
  // below would wrap around and substr would throw.
  ASSERT_GE(out.size(), note.size());
  EXPECT_EQ(out.substr(out.size() - note.size()), note);
  EXPECT_LE(out.size(), runner::MaxChildErrors + 1 + note.size());  // the line cut there ended
}

}  // namespace
}  // namespace panelsim
