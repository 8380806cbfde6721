// A scenario or plan read as a stream gives the very steps, origins and errors of one read whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/plan.h"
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
  };
  for (const auto& c : cases) {
    const std::string path = scratch_file("stream.yaml", c.text);
    const std::string whole = read_or_error([&] { return steps_of(load_scenario(path).plan); });
    const std::string streamed = read_or_error([&] { return steps_of(stream_scenario(path).plan); });
    EXPECT_EQ(streamed, whole) << c.what;
    std::filesystem::remove(path);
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
