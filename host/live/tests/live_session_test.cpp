// A live panel whose gauge faults in one of its routines: that gauge stops, with its error,
// and the others run on.
#include "live/live_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

namespace panelsim {
namespace {

using nlohmann::json;

// The latest layout and state a page is sent within `wait`, once `done` holds for them.
template <typename Done>
std::pair<json, json> news_until(LiveSession& session, Done done, std::chrono::seconds wait) {
  NewsCursor cursor;
  json layout, state;
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    std::istringstream in(session.news(cursor, std::chrono::milliseconds(100)).value_or(""));
    std::string name;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("event: ", 0) == 0) name = line.substr(7);
      if (line.rfind("data: ", 0) != 0) continue;
      if (name == "layout") layout = json::parse(line.substr(6));
      if (name == "state") state = json::parse(line.substr(6));
    }
    if (!layout.is_null() && !state.is_null() && done(layout, state)) break;
  }
  return {layout, state};
}

TEST(LiveSession, AGaugeWhoseRoutineFaultsStopsAndTheOthersRunOn) {
  LiveOptions options;
  options.gauges = {{"nav1", RADIO_MODULE, 0, 0}, {"bad", FAULTING_MODULE, 200, 0}};
  options.record_dir = std::filesystem::temp_directory_path().string();
  LiveSession session(std::move(options));
  session.run();
  const auto stopped = [](const json&, const json& state) {
    return state["message"].get<std::string>().find("bad stopped") != std::string::npos;
  };
  const auto [layout, state] = news_until(session, stopped, std::chrono::seconds(20));
  const std::string message = state["message"];
  EXPECT_EQ(message.rfind(std::string("bad stopped: ") + FAULTING_MODULE + ": the update routine faulted", 0), 0u)
      << message;
  EXPECT_EQ(layout["gauges"][0]["error"], "") << layout.dump();
  EXPECT_EQ(layout["gauges"][1]["width"], 0) << "off the panel: " << layout.dump();
  const long update = state["update"];
  const auto updating = [&](const json&, const json& s) { return s["update"].get<long>() > update + 9; };
  EXPECT_GT(news_until(session, updating, std::chrono::seconds(20)).second["update"].get<long>(), update + 9)
      << "the radio runs on";
  session.stop();
}

}  // namespace
}  // namespace panelsim
