// A scenario or plan read as a stream gives the very steps, origins and errors of one read whole;
// and the order of a timeline's steps at one update, however many there are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/input_file.h"
#include "core/plan.h"
#include "scenario/event_order.h"
#include "scenario/scenario.h"

namespace panelsim {
namespace {

std::string scratch_file(const std::string& name, const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// The plan's steps with their origins, as one text.
std::string steps_of(const Plan& plan) {
  std::string text = write_plan(plan) + "--\n";
  PlanStep step;
  std::string origin;
  std::size_t i = 0;
  for (auto steps = plan.open_steps(); steps->next(step, origin); ++i) text += step_origin(origin, i) + "\n";
  return text + std::to_string(plan.total_updates()) + " updates, " + std::to_string(plan.frame_count()) + " frames";
}

// A plan file read whole, as the host read it before plans streamed.
Plan load_plan_whole(const std::string& path) {
  std::istringstream in(read_input_file_as<PlanError>(path, "the plan"));
  return read_plan(in, path);
}

template <typename Read>
std::string read_or_error(Read read) {
  try {
    return read();
  } catch (const PlanError& e) {
    return std::string("error: ") + e.what();
  }
}

constexpr const char* Head = "rate: 10\ngauges:\n  - {name: a, module: m}\n  - {name: b, module: m}\n";

TEST(ScenarioStream, SameStepsOriginsAndErrorsAsTheWholeScenario) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"events out of order, several at one time",
       std::string(Head) + "set: {61: 1}\ntimeline:\n  - {at: 5, set: {61: 2, 64: 3}}\n  - {at: 1s, frame: one}\n"
                           "  - {at: 5, fail: {3: on}}\n  - {at: 2, brightness: 0.5}\nupdates: 30\nframes: 4\n"},
      {"held clicks whose releases meet presses and each other",
       std::string(Head) + "timeline:\n  - {at: 10, click: {gauge: b, x: 1, y: 1, hold: 5}}\n"
                           "  - {at: 3, click: {gauge: a, x: 1, y: 1, hold: 12}}\n"
                           "  - {at: 15, click: {gauge: a, x: 2, y: 2}}\n  - {at: 15, remove: b}\n"},
      {"block mappings, comments between, a key after",
       std::string(Head) + "timeline:\n  # first\n  - at: 4\n    set: {61: 3}   # trailing\n  -\n    at: 2\n"
                           "    frame: x-\n\n  # gap\n  - at: 3\n    reload: a\nupdates: 9\n"},
      {"the timeline last, CR LF line ends",
       "rate: 10\r\ngauges:\r\n  - {name: a, module: m}\r\ntimeline:\r\n  - {at: 2, set: {61: 1}}\r\n"
       "  - {at: 1, set: {61: 2}}\r\n"},
      {"a flow timeline (read whole)", std::string(Head) + "timeline: [{at: 2, frame: f}, {at: 1, set: {61: 1}}]\n"},
      {"anchors (read whole)",
       std::string(Head) + "timeline:\n  - &e {at: 2, set: {61: 1}}\n  - {at: 3, set: {61: 2}}\n"},
      {"a bad event among good ones",
       std::string(Head) + "timeline:\n  - {at: 2, set: {61: 1}}\n  - {at: 3, click: {gauge: c, x: 1, y: 1}}\n"},
      {"a frame label used twice", std::string(Head) + "timeline:\n  - {at: 2, frame: f}\n  - {at: 1, frame: f}\n"},
      {"updates before the last event", std::string(Head) + "timeline:\n  - {at: 20, set: {61: 1}}\nupdates: 10\n"},
      {"a label the frames rule takes",
       std::string(Head) + "timeline:\n  - {at: 2, frame: update_4}\nupdates: 8\nframes: 4\n"},
      {"not YAML", std::string(Head) + "timeline:\n  - {at: 2, set: {61: 1}\n"},
      {"a key twice in an event",
       std::string(Head) + "timeline:\n  - {at: 2, set: {61: 1}}\n  - {at: 3, at: 4, frame: f}\n"},
      {"a key twice at the top", std::string(Head) + "timeline:\n  - {at: 2, frame: f}\nrate: 20\n"},
      {"a second document", std::string(Head) + "timeline:\n  - {at: 2, frame: f}\n---\nrate: 20\n"},
      {"nested too deep", std::string(Head) + "timeline:\n  - {at: 2, set: " + std::string(40, '[') + "\n"},
      {"keys the events need after the timeline",
       "rate: 10\ntimeline:\n  - {at: 2, click: {gauge: a, x: 1, y: 1}}\ngauges:\n  - {name: a, module: m}\n"},
      {"the first set after the timeline", std::string(Head) + "timeline:\n  - {at: 0, set: {61: 2}}\nset: {61: 1}\n"},
      {"an unknown key after the timeline", std::string(Head) + "timeline:\n  - {at: 2, frame: f}\nrat: 20\n"},
      {"updates twice after the timeline",
       std::string(Head) + "timeline:\n  - {at: 2, frame: f}\nupdates: 9\nupdates: 8\n"},
      {"a bad event, then text that is not YAML",
       std::string(Head) + "timeline:\n  - {at: 2, frame: f f}\n  - {at: 3, frame: g\n"},
      {"a node holding itself", std::string(Head) + "timeline: &t\n  - {at: 2, set: *t}\n"},
      {"a click held past the bound",
       std::string(Head) + "timeline:\n  - {at: 2, click: {gauge: a, x: 1, y: 1, hold: 4000s}}\n"},
  };
  for (const auto& c : cases) {
    const std::string path = scratch_file("stream.yaml", c.text);
    const std::string whole = read_or_error([&] { return steps_of(load_scenario(path).plan); });
    const std::string streamed = read_or_error([&] { return steps_of(stream_scenario(path).plan); });
    EXPECT_EQ(streamed, whole) << c.what;
    std::filesystem::remove(path);
  }
}

// Nine levels of ten aliases each stand for 10^9 nodes in a file of a few hundred bytes: both
// readers look at each node once and name the first fault at once, as for any scenario.
TEST(ScenarioStream, AliasesOfAliasesAreReadOnce) {
  std::string text = std::string(Head) + "a0: &a0 {k: 1}\n";
  for (int level = 1; level <= 9; ++level) {
    std::string aliases;
    for (int i = 0; i < 10; ++i) aliases += (i > 0 ? ", *a" : "*a") + std::to_string(level - 1);
    text += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [" + aliases + "]\n";
  }
  text += "timeline:\n  - {at: 1, frame: f}\n";
  const std::string path = scratch_file("aliases.yaml", text);
  const std::string expected = "error: " + path +
                               ":5:1: unknown key 'a0' in a scenario (its keys: rate, size, gauges, panel, window, "
                               "set, timeline, updates, frames)";
  EXPECT_EQ(read_or_error([&] { return steps_of(load_scenario(path).plan); }), expected);
  EXPECT_EQ(read_or_error([&] { return steps_of(stream_scenario(path).plan); }), expected);
  std::filesystem::remove(path);
}

TEST(ScenarioStream, RefusesWhatTheWholeReaderRefusesBeforeReading) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  const std::string missing = folder + "/no-such-scenario.yaml";
  for (const std::string& path : {folder, missing}) {
    EXPECT_EQ(read_or_error([&] { return steps_of(stream_scenario(path).plan); }),
              read_or_error([&] { return steps_of(load_scenario(path).plan); }))
        << path;
    EXPECT_EQ(read_or_error([&] { return steps_of(stream_plan_file(path)); }),
              read_or_error([&] { return steps_of(load_plan_whole(path)); }))
        << path;
  }
}

// The steps still to come are read from the file as the run reaches them: a file changed after
// it was read (a scenario saved again during a long replay) is refused, not read at the places
// its earlier text had.
TEST(ScenarioStream, AFileChangedAfterItWasReadIsRefused) {
  const struct {
    const char* name;
    std::string before, after;
    Plan (*read)(const std::string&);
    const char* what;
  } cases[] = {
      {"changed.yaml", std::string(Head) + "timeline:\n  - {at: 2, frame: f}\n  - {at: 3, set: {61: 1}}\n",
       std::string(Head) + "timeline:\n  - {at: 2, frame: g}\n  - {at: 30, set: {61: 2}}\n",
       [](const std::string& path) { return stream_scenario(path).plan; }, "scenario"},
      {"changed.plan", "panelsim-plan 1\ngauge a m 0 0\nupdate 3\nset 61 1\nupdate 2\n",
       "panelsim-plan 1\ngauge a m 0 0\nupdate 3\nset 61 25\nupdate 2\n",
       [](const std::string& path) { return stream_plan_file(path); }, "plan"},
  };
  for (const auto& c : cases) {
    const std::string path = scratch_file(c.name, c.before);
    const Plan plan = c.read(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.after;
    EXPECT_EQ(read_or_error([&] { return steps_of(plan); }),
              "error: " + path + ": the " + c.what +
                  " changed after it was read (its steps are read from it as the run reaches them); run again")
        << c.name;
    std::filesystem::remove(path);
  }
}

// Steps at one update: held releases first, then the rest as written, also past a million
// steps (an order kept as phase * 1000000 + number put a release after the presses written
// before it once the number passed that).
TEST(EventOrder, HeldReleasesFirstThenAsWrittenAtAnyCount) {
  const struct {
    EventPlace a, b;
    bool a_first;
  } cases[] = {
      {{5, 0, 1}, {6, -1, 0}, true},                 // by update first
      {{5, -1, 9}, {5, 0, 1}, true},                 // a release before a press of its update
      {{5, -1, 1000001}, {5, 0, 0}, true},           // ... written a million steps later
      {{5, -1, 3000000}, {5, 0, 1999999}, true},     //
      {{5, 0, 1000001}, {5, 0, 1000000}, false},     // as written
      {{5, -1, 2000000}, {5, -1, 1000001}, false},   // releases among themselves too
      {{100000000, 0, 1}, {100000000, 0, 2}, true},  // at the last update
  };
  for (const auto& c : cases) {
    EXPECT_EQ(earlier(c.a, c.b), c.a_first) << c.a.at << "," << c.a.phase << "," << c.a.order;
    EXPECT_EQ(earlier(c.b, c.a), !c.a_first) << c.a.at << "," << c.a.phase << "," << c.a.order;
  }
}

TEST(PlanStream, SameStepsOriginsAndErrorsAsTheWholePlan) {
  const std::string good = "panelsim-plan 1\ngauge a m 0 0\nset 61 1\nupdate 3\n# note\nframe f\nframes 2\nupdate 4\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a good plan", good},
      {"a bad line after good ones", good + "press b 1 1\n"},
      {"a label the rule takes, known only at the end", good + "frame update_6\n"},
      {"no gauge", "panelsim-plan 1\nupdate 3\n"},
  };
  for (const auto& c : cases) {
    const std::string path = scratch_file("stream.plan", c.text);
    const std::string whole = read_or_error([&] {
      std::ifstream in(path, std::ios::binary);
      return steps_of(read_plan(in, path));
    });
    const std::string streamed = read_or_error([&] { return steps_of(stream_plan_file(path)); });
    EXPECT_EQ(streamed, whole) << c.what;
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace panelsim
