// A live panel whose gauge faults in one of its routines: that gauge stops, with its error,
// and the others run on. Module files given alone show every gauge they hold; the gauges of one
// module share its storage, and are loaded again together when its file is rewritten.
#include "live/live_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/panel.h"
#include "core/trace.h"
#include "draw/panel_layout.h"
#include "live/module_files.h"
#include "live/page_json.h"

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

TEST(LiveModuleFiles, EveryGaugeOfEachModuleSideBySideAsInfoListsThem) {
  const std::string pair = TEST_PAIR_MODULE, nav = RADIO_MODULE;
  const std::vector<LiveGauge> gauges = gauges_side_by_side({pair, pair, nav}, {});
  std::vector<std::string> placed;
  for (const LiveGauge& g : gauges)
    placed.push_back(g.name + " " + g.gauge + " " + std::to_string(g.x) + "," + std::to_string(g.y));
  // pair_face is 160 pixels wide, pair_lamp 120, with 8 between.
  EXPECT_EQ(placed, (std::vector<std::string>{"pair_face pair_face 0,0", "pair_lamp pair_lamp 168,0",
                                              "pair_face_2 pair_face 296,0", "pair_lamp_2 pair_lamp 464,0",
                                              std::filesystem::path(nav).stem().string() + "  592,0"}));
}

// The rows of a trace file naming `gauge`'s lamp (element 1) and `event`, as "update value".
std::vector<std::string> rows_of(const std::string& trace, const std::string& gauge, const std::string& event) {
  std::ifstream in(trace);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
    if (f.size() >= 5 && f[1] == gauge && f[2] == "1" && f[3] == event) rows.push_back(f[0] + " " + f[4]);
  }
  return rows;
}

// The lamp of test_pair_shared shows once its module's face has been clicked: a lamp of the
// same loaded copy as the clicked face lights, one placed again (a copy of its own) does not,
// and a rewritten file loads both afresh, each loaded copy one reload of the recording.
TEST(LiveSession, TheGaugesOfOneModuleShareItsStorageAndAreLoadedAgainTogether) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("panelsim_live_shared_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string module = (folder / "pair.so").string(), trace = (folder / "trace.csv").string();
  fs::copy_file(SHARED_PAIR_MODULE, module, fs::copy_options::overwrite_existing);
  LiveOptions options;
  options.gauges = {{"face", module, 0, 0, "pair_face"},
                    {"lamp", module, 200, 0, "pair_lamp"},
                    {"lamp2", module, 200, 100, "Pair_Lamp"}};
  options.record_dir = folder.string();
  options.trace_path = trace;
  LiveSession session(std::move(options));
  session.run();
  const auto past = [&](long update) {
    return [update](const json&, const json& s) { return s["update"].get<long>() > update; };
  };
  const long before = news_until(session, past(2), std::chrono::seconds(20)).second["update"];
  session.submit(PressInput{15, 15});  // the face's area
  session.submit(ReleaseInput{});
  const long clicked = news_until(session, past(before + 3), std::chrono::seconds(20)).second["update"];
  fs::copy_file(SHARED_PAIR_MODULE, module, fs::copy_options::overwrite_existing);  // rebuilt
  fs::last_write_time(module, fs::file_time_type::clock::now() + std::chrono::seconds(1));
  const auto reloaded = [](const json&, const json& s) {
    return s["message"].get<std::string>().find("reloaded") != std::string::npos;
  };
  const long reload = news_until(session, reloaded, std::chrono::seconds(20)).second["update"];
  news_until(session, past(reload + 3), std::chrono::seconds(20));
  const std::string recording = session.record().second;
  session.stop();

  const std::vector<std::string> lamp = rows_of(trace, "lamp", "visible");
  ASSERT_EQ(lamp.size(), 3u) << "hidden, lit by the click on the face, hidden again once loaded afresh: "
                             << testing::PrintToString(lamp);
  EXPECT_EQ(lamp[0], "1 0");
  EXPECT_LE(std::stol(lamp[1]), clicked);
  EXPECT_EQ(lamp[1].substr(lamp[1].find(' ')), " 1");
  EXPECT_GT(std::stol(lamp[2]), clicked);
  EXPECT_EQ(lamp[2].substr(lamp[2].find(' ')), " 0");
  EXPECT_EQ(rows_of(trace, "lamp2", "visible"), std::vector<std::string>{"1 0"})
      << "its own copy's face: never clicked";
  EXPECT_NE(recording.find("reload: face}"), std::string::npos) << recording;
  EXPECT_NE(recording.find("reload: lamp2}"), std::string::npos) << recording;
  EXPECT_EQ(recording.find("reload: lamp}"), std::string::npos) << "one reload a loaded copy: " << recording;
}

// The layout is looked at five times a second; it is formed again only when what running
// gauges change of it, or the panel's size, may have changed.
TEST(PageJson, TheLayoutIsFormedAgainOnlyWhenWhatItShowsMayHaveChanged) {
  Trace trace;
  Panel panel(trace);
  panel.add_gauge("nav1", RADIO_MODULE, {0, 0});
  panel.start();
  const PanelLayout places = plain_layout({{"nav1", RADIO_MODULE, 0, 0}});
  PageJson json;
  json.layout(panel, places, {}, 300, 200, 18);
  EXPECT_FALSE(json.layout_changed(panel, places, 300, 200));
  panel.tick();
  EXPECT_FALSE(json.layout_changed(panel, places, 300, 200)) << "an update changes nothing of it";
  EXPECT_TRUE(json.layout_changed(panel, places, 301, 200)) << "another size";
  EXPECT_TRUE(json.layout_changed(panel, plain_layout({{"nav1", RADIO_MODULE, 5, 0}}), 300, 200)) << "another place";
  panel.remove_gauge("nav1");
  EXPECT_TRUE(json.layout_changed(panel, places, 300, 200)) << "a gauge gone";
  json.layout(panel, places, {}, 300, 200, 18);
  EXPECT_FALSE(json.layout_changed(panel, places, 300, 200)) << "formed again";
}

}  // namespace
}  // namespace panelsim
