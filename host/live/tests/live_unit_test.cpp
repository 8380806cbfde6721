// The recording compiled back into a plan holds the live inputs in order at their updates, a
// frame's changed tiles hold exactly the pixels that changed, a page gets the frames it lacks,
// and a rewritten module file is loaded once it holds still, from a copy of its own.
#include <gtest/gtest.h>
#include <unistd.h>
extern "C" {
#include <b64/cdecode.h>  // a C header without C++ guards
}

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/module_error.h"
#include "core/temp_folder.h"
#include "draw/png_reader.h"
#include "live/frame_delta.h"
#include "live/log_filter.h"
#include "live/module_watcher.h"
#include "live/page_news.h"
#include "live/recording.h"
#include "scenario/scenario.h"

namespace panelsim {
namespace {

// A folder of this run's own, gone with it.
struct Folder {
  TempFolder own{std::filesystem::temp_directory_path(), "panelsim_live_unit"};
  const std::filesystem::path& path = own.path();
};

// A plan as text lines, the form plans are written in.
std::vector<std::string> lines_of(const Plan& plan) {
  std::vector<std::string> lines;
  std::istringstream in(write_plan(plan));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("panelsim-plan", 0) == 0 || line.rfind("gauge ", 0) == 0 ||
        line.rfind("size ", 0) == 0 || line.rfind("frames ", 0) == 0)
      continue;
    lines.push_back(line);
  }
  return lines;
}

struct RecordingCase {
  const char* what;
  std::vector<std::pair<long, PlanStep>> inputs;
  long updates;
  std::vector<std::string> plan;  // the steps after the gauge line
};

TEST(Recording, ReplaysTheInputsAtTheirUpdates) {
  const RecordingCase cases[] = {
      {"values, names, failures and brightness in order",
       {{0, SetStep{61, 120.5}}, {0, NamedStep{"Light", 1}}, {3, FailStep{6, true}}, {3, BrightnessStep{0.25}}},
       5,
       {"set 61 120.5", "named Light 1", "update 3", "fail 6 on", "brightness 0.25", "update 2"}},
      {"a press held over two updates",
       {{2, PressStep{"nav1", 110, 113}}, {4, ReleaseStep{}}},
       6,
       {"update 2", "press nav1 110 113", "update 2", "release", "update 2"}},
      {"a click within one update, then a value",
       {{1, PressStep{"nav1", 128, 74}}, {1, ReleaseStep{}}, {1, SetStep{24, 2320}}},
       2,
       {"update 1", "press nav1 128 74", "release", "set 24 2320", "update 1"}},
      {"a press never released is held to the end",
       {{1, PressStep{"nav1", 83, 113}}},
       4,
       {"update 1", "press nav1 83 113", "update 3", "release"}},
      {"a second press ends the first",
       {{1, PressStep{"nav1", 83, 113}}, {2, PressStep{"nav1", 110, 113}}, {2, ReleaseStep{}}},
       3,
       {"update 1", "press nav1 83 113", "update 1", "release", "press nav1 110 113", "release", "update 1"}},
      {"a real in its shortest exact form",
       {{0, SetStep{64, 0.1 + 0.2}}},
       1,
       {"set 64 0.30000000000000004", "update 1"}},
  };
  for (const RecordingCase& c : cases) {
    Recording recording({{"nav1", "/modules/radio_one.so", 8, 16}}, 200, 100, 18);
    for (const auto& [at, step] : c.inputs) recording.add(at, step);
    const std::string text = recording.scenario(c.updates, "/sessions/today");
    const Scenario back = parse_scenario(text, "recording.yaml");
    EXPECT_EQ(back.width, 200) << c.what;
    ASSERT_EQ(back.plan.gauges.size(), 1u) << c.what;
    EXPECT_EQ(back.plan.gauges[0].module, "../../modules/radio_one.so") << c.what;  // from the recording's folder
    EXPECT_EQ(back.plan.frame_every, 18) << c.what;                                 // a picture a second
    EXPECT_EQ(back.plan.gauges[0].x, 8) << c.what;
    EXPECT_EQ(lines_of(back.plan), std::vector<std::string>(c.plan.begin(), c.plan.end())) << c.what << "\n" << text;
  }
}

// What a person reads in a recording: frequency codes in hex, a module found by name in the
// session's module folders by its name.
TEST(Recording, ReadsAsWritten) {
  const Folder folder;
  const std::filesystem::path& dir = folder.path;
  std::filesystem::create_directories(dir / "gauges");
  std::ofstream(dir / "gauges" / "radio_one.so") << "a module";
  Recording recording({{"nav1", (dir / "gauges" / "radio_one.so").string(), 0, 0},
                       {"nav2", (dir / "elsewhere" / "radio_two.so").string(), 149, 0}},
                      300, 170, 18);
  recording.set_module_dirs({(dir / "gauges").string()});
  recording.add(1, SetStep{24, 0x2320});
  recording.add(1, SetStep{61, 250.5});
  const std::string text = recording.scenario(2, (dir / "sessions").string());
  for (const char* written : {"module: \"radio_one\"", "module: \"../elsewhere/radio_two.so\"", "{24: 0x2320}",
                              "{61: 250.5}", "frames: 18"}) {
    EXPECT_NE(text.find(written), std::string::npos) << written << " in\n" << text;
  }
}

// The log shows what changed: a value once until it changes, a stream of one key event once
// until it stops or changes, two swaps in one update both, clicks always.
TEST(LogFilter, ARowWhenSomethingChanges) {
  constexpr int Asi = 0, Omi = 1, Nav1 = 2;
  using E = TraceEvent;
  struct {
    TraceRowView row;
    bool shown;
  } const cases[] = {
      {{1, Asi, "asi", 4, E::Value, "value", "250", "needle"}, true},
      {{2, Asi, "asi", 4, E::Value, "value", "250", "needle"}, false},
      {{2, Asi, "asi", 5, E::Value, "value", "250", "needle"}, true},          // another element
      {{2, Asi, "asi", 4, E::Direction, "direction", "250", "needle"}, true},  // another event
      {{3, Asi, "asi", 4, E::Value, "value", "251", "needle"}, true},
      {{4, Asi, "asi", 4, E::Value, "value", "251", "moving y"}, true},  // another detail
      {{1, Omi, "omi", -1, E::Key, "key", "0", "0x10216 yaw_damper_slow"}, true},
      {{2, Omi, "omi", -1, E::Key, "key", "0", "0x10216 yaw_damper_slow"}, false},
      {{3, Omi, "omi", -1, E::Key, "key", "0", "0x10216 yaw_damper_slow"}, false},
      {{4, Omi, "omi", -1, E::Key, "key", "0", "0x10215 yaw_damper_fast"}, true},
      {{6, Omi, "omi", -1, E::Key, "key", "0", "0x10216 yaw_damper_slow"}, true},    // the stream stopped at 4
      {{7, Nav1, "nav1", -1, E::Key, "key", "0", "0x10216 yaw_damper_slow"}, true},  // another gauge's
      {{7, Nav1, "nav1", -1, E::Key, "key", "4464", "0x100AC nav1_swap"}, true},
      {{7, Nav1, "nav1", -1, E::Key, "key", "4464", "0x100AC nav1_swap"}, true},  // a second swap, same update
      {{7, Nav1, "nav1", -1, E::Click, "click", "1", "area 2"}, true},
      {{7, Nav1, "nav1", -1, E::Click, "click", "1", "area 2"}, true},
      {{8, Nav1, "nav1", 1, E::Text, "text", "110.3", "110.30"}, true},
      {{9, Nav1, "nav1", 1, E::Text, "text", "110.3", "110.30"}, false},
      {{9, Nav1, "nav1", 1, E::Visible, "visible", "1", ""}, true},
      {{9, Asi, "asi", 1, E::Visible, "visible", "1", ""}, true},  // the same element of another gauge
  };
  LogFilter filter;
  int i = 0;
  for (const auto& c : cases) EXPECT_EQ(filter.shows(c.row), c.shown) << "row " << i++ << ": " << to_csv(c.row);
}

RgbaImage picture_with(std::vector<std::pair<int, int>> changed) {
  RgbaImage image(100, 70, rgba(10, 20, 30));
  for (const auto& [x, y] : changed) image.at(x, y) = rgba(200, 0, 0, 255 - x);
  return image;
}

// On a 100 x 70 picture the grid's last column is 4 pixels wide and its last row 6 high.
TEST(ChangedTiles, HoldExactlyTheTilesThatChanged) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;
    std::vector<PixelRect> areas;
    std::vector<PixelRect> runs;
  };
  const std::vector<PixelRect> everywhere = {{0, 0, 100, 70}};
  const Case cases[] = {
      {"nothing", {}, everywhere, {}},
      {"one pixel", {{5, 7}}, everywhere, {{0, 0, 8, 8}}},
      {"two corners", {{0, 0}, {99, 69}}, everywhere, {{0, 0, 8, 8}, {96, 64, 4, 6}}},
      {"neighbours in a row, one run", {{7, 40}, {8, 40}, {16, 47}}, everywhere, {{0, 40, 24, 8}}},
      {"a gap in a row, two runs", {{1, 1}, {70, 1}}, everywhere, {{0, 0, 8, 8}, {64, 0, 8, 8}}},
      {"rows of tiles apart", {{1, 7}, {1, 8}}, everywhere, {{0, 0, 8, 8}, {0, 8, 8, 8}}},
      {"outside the areas", {{5, 7}, {80, 50}}, {{60, 40, 40, 30}}, {{80, 48, 8, 8}}},
      {"areas overlapping, a tile once", {{40, 40}}, {{30, 30, 20, 20}, {35, 35, 30, 30}}, {{40, 40, 8, 8}}},
      {"an area past the edge", {{99, 0}}, {{90, -10, 50, 20}}, {{96, 0, 4, 8}}},
      {"an area within a tile", {{42, 43}}, {{41, 42, 3, 3}}, {{40, 40, 8, 8}}},
  };
  const RgbaImage before = picture_with({});
  for (const Case& c : cases) {
    EXPECT_EQ(changed_tiles(before, picture_with(c.changed), c.areas), c.runs) << c.what;
  }
  EXPECT_EQ(changed_tiles(RgbaImage(4, 4), before, {}), (std::vector<PixelRect>{{0, 0, 100, 70}}))
      << "a picture of another size is changed everywhere";
}

// The frame's picture as the page reads it: base64 back to bytes, read as a PNG file.
RgbaImage picture_of(const std::string& text) {
  std::string bytes(text.size(), '\0');
  base64_decodestate state;
  base64_init_decodestate(&state);
  bytes.resize(
      static_cast<std::size_t>(base64_decode_block(text.data(), static_cast<int>(text.size()), bytes.data(), &state)));
  const Folder folder;
  const std::filesystem::path path = folder.path / "frame.png";
  std::ofstream(path, std::ios::binary) << bytes;
  RgbaImage picture = read_png(path.string());
  return picture;
}

// What the page does with a frame: each tile's pixels taken from the frame's one picture.
TEST(ChangedTiles, ThePicturePutsEveryTileBack) {
  const RgbaImage before = picture_with({});
  RgbaImage after = picture_with({{3, 3}, {40, 3}, {99, 69}, {50, 50}, {51, 50}, {33, 33}});
  for (int x = 0; x < 100; ++x) after.at(x, 20) = rgba(static_cast<std::uint32_t>(x), 9, 9, 128);
  const FrameDelta delta = encode_tiles(after, changed_tiles(before, after, {whole(after)}));
  ASSERT_FALSE(delta.empty());
  const RgbaImage atlas = picture_of(delta.png);
  RgbaImage shown = before;
  for (const FrameTile& t : delta.tiles) {
    for (int y = 0; y < t.rect.height; ++y) {
      for (int x = 0; x < t.rect.width; ++x)
        shown.at(t.rect.x + x, t.rect.y + y) = atlas.at(t.atlas_x + x, t.atlas_y + y);
    }
  }
  EXPECT_EQ(shown.pixels, after.pixels);
  EXPECT_LT(delta.pixels(), 100u * 70u) << "untouched tiles stay behind";
}

// The events of one `news` reply: (name, data).
std::vector<std::pair<std::string, nlohmann::json>> events_of(const std::string& text) {
  std::vector<std::pair<std::string, nlohmann::json>> events;
  std::istringstream in(text);
  std::string name;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("event: ", 0) == 0) name = line.substr(7);
    if (line.rfind("data: ", 0) == 0) events.emplace_back(name, nlohmann::json::parse(line.substr(6)));
  }
  return events;
}

// The frames a page at `from` is sent: {number, x, width} of each one's first run of tiles.
std::vector<std::array<int, 3>> frames_for(PageNews& news, long from) {
  NewsCursor cursor{from, 1, 1, 0};
  std::vector<std::array<int, 3>> frames;
  for (const auto& [name, data] : events_of(news.news(cursor, std::chrono::milliseconds(0)).value_or(""))) {
    if (name == "frame")
      frames.push_back({data["number"].get<int>(), data["tiles"][0][0].get<int>(), data["tiles"][0][2].get<int>()});
  }
  return frames;
}

void publish(PageNews& news, const RgbaImage& picture, std::string layout = "{}", std::string state = "{}",
             std::vector<LogLine> log = {}) {
  news.publish(&picture, {whole(picture)}, 0, std::move(layout), std::move(state), std::move(log));
}

TEST(PageNews, APageGetsTheFramesItLacksOrOneWholeFrame) {
  PageNews news;
  publish(news, picture_with({}));                                          // frame 1: the first, whole
  for (int x = 0; x < 10; ++x) publish(news, picture_with({{10 * x, 0}}));  // frames 2 to 11
  publish(news, picture_with({{90, 0}}));                                   // no change: no frame
  news.publish(nullptr, {}, 0, std::nullopt, "{}", {});                     // not drawn: no frame
  using Frames = std::vector<std::array<int, 3>>;
  EXPECT_EQ(frames_for(news, 10), (Frames{{11, 80, 16}})) << "one behind: the tiles that changed";
  EXPECT_EQ(frames_for(news, 8), (Frames{{9, 56, 16}, {10, 64, 8}, {11, 80, 16}}));
  EXPECT_EQ(frames_for(news, 0), (Frames{{11, 0, 100}})) << "a new page: the whole picture";
  EXPECT_EQ(frames_for(news, 2), (Frames{{11, 0, 100}})) << "behind the frames kept: the whole picture";
  EXPECT_EQ(frames_for(news, 11), Frames{}) << "up to date";
  news.close();
  NewsCursor cursor;
  EXPECT_FALSE(news.news(cursor, std::chrono::milliseconds(0)).has_value());
}

// Pages joining while the panel publishes a tile at a time: each gets one whole frame, every
// pixel of it as that frame's picture, although later frames were published while it was
// being encoded.
TEST(PageNews, AJoiningPageGetsThePictureOfItsFrameWhole) {
  constexpr int Columns = 20, Rows = 15;
  constexpr long Frames = 400;
  const auto next_picture = [](RgbaImage& picture, long n) {  // frame n: one tile in a shade of its own
    const int tile = static_cast<int>(n * 7 % (Columns * Rows));
    const auto shade = rgba(static_cast<std::uint32_t>(n % 256), static_cast<std::uint32_t>(n / 256), 99);
    for (int y = 0; y < TileSide; ++y) {
      for (int x = 0; x < TileSide; ++x)
        picture.at(tile % Columns * TileSide + x, tile / Columns * TileSide + y) = shade;
    }
  };
  PageNews news;
  std::vector<std::pair<long, std::string>> joined;  // frame number, its picture as sent
  std::atomic<bool> done{false};
  RgbaImage picture(Columns * TileSide, Rows * TileSide);
  publish(news, picture);
  std::thread pages([&] {
    while (!done && joined.size() < 40) {
      NewsCursor cursor{0, 1, 1, 0};
      for (const auto& [name, data] : events_of(news.news(cursor, std::chrono::milliseconds(100)).value_or(""))) {
        if (name == "frame") joined.emplace_back(data["number"].get<long>(), data["png"].get<std::string>());
      }
    }
  });
  for (long n = 2; n <= Frames; ++n) {
    next_picture(picture, n);
    publish(news, picture);
  }
  done = true;
  pages.join();
  ASSERT_FALSE(joined.empty());
  std::sort(joined.begin(), joined.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  RgbaImage expected(Columns * TileSide, Rows * TileSide);
  long n = 1;
  for (const auto& [number, png] : joined) {
    while (n < number) next_picture(expected, ++n);
    EXPECT_TRUE(picture_of(png).pixels == expected.pixels) << "frame " << number;
  }
}

TEST(PageNews, LayoutStateAndLogOnlyWhenNew) {
  PageNews news;
  publish(news, picture_with({}), R"({"width":20})", R"({"update":0})", {{"asi", "first"}});
  NewsCursor cursor{1, 0, 0, 0};
  std::vector<std::string> names;
  for (const auto& [name, data] : events_of(*news.news(cursor, std::chrono::milliseconds(0)))) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"layout", "state", "log"}));
  publish(news, picture_with({}), R"({"width":20})", R"({"update":1})");
  news.publish(nullptr, {}, 0, std::nullopt, R"({"update":1})", {});  // the layout not gathered this time
  names.clear();
  for (const auto& [name, data] : events_of(*news.news(cursor, std::chrono::milliseconds(0)))) names.push_back(name);
  EXPECT_EQ(names, std::vector<std::string>{"state"});
}

// The log texts a page at `cursor` is sent, in order.
std::vector<std::string> log_for(PageNews& news, NewsCursor& cursor) {
  std::vector<std::string> texts;
  for (const auto& [name, data] : events_of(news.news(cursor, std::chrono::milliseconds(0)).value_or(""))) {
    if (name == "log") {
      for (const auto& line : data) texts.push_back(line["text"].get<std::string>());
    }
  }
  return texts;
}

std::vector<LogLine> lines(const std::string& prefix, int count) {
  std::vector<LogLine> log;
  for (int i = 0; i < count; ++i) log.push_back({"asi", prefix + std::to_string(i)});
  return log;
}

// Each publishing's lines are one event formed once: a page gets those it lacks in order, at
// most the last 300 of one publishing (all the page shows), and a page that joins the latest.
TEST(PageNews, LogLinesReachEveryPageInOrder) {
  PageNews news;
  NewsCursor early{0, 0, 0, 0};
  news.publish(nullptr, {}, 0, std::nullopt, "{}", lines("a", 3));
  EXPECT_EQ(log_for(news, early), (std::vector<std::string>{"a0", "a1", "a2"}));
  news.publish(nullptr, {}, 0, std::nullopt, "{}", lines("b", 350));
  news.publish(nullptr, {}, 0, std::nullopt, "{}", lines("c", 1));
  std::vector<std::string> expected;
  for (int i = 50; i < 350; ++i) expected.push_back("b" + std::to_string(i));
  expected.push_back("c0");
  EXPECT_EQ(log_for(news, early), expected) << "the last 300 of a publishing, then the next";
  EXPECT_TRUE(log_for(news, early).empty()) << "up to date";
  NewsCursor joining{0, 0, 0, 0};
  expected.insert(expected.begin(), {"a0", "a1", "a2"});
  EXPECT_EQ(log_for(news, joining), expected) << "a page that joins gets the lines kept";
  for (int n = 0; n < 5; ++n) news.publish(nullptr, {}, 0, std::nullopt, "{}", lines("d" + std::to_string(n), 300));
  NewsCursor late{0, 0, 0, 0};
  const std::vector<std::string> kept = log_for(news, late);
  ASSERT_GE(kept.size(), 400u) << "about 400 lines kept";
  EXPECT_LE(kept.size(), 700u);
  EXPECT_EQ(kept.front(), "d30") << "whole publishings, the oldest dropped";
  EXPECT_EQ(kept.back(), "d4299");
}

void write_file(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ModuleWatcher, ARewrittenFileLoadsOnceItHoldsStillFromACopyOfItsOwn) {
  Folder folder;
  const std::string file = (folder.path / "nav1.so").string();
  write_file(file, "first build");
  ModuleWatcher watcher({{"nav1", file, 0, 0}});
  std::vector<std::string> loads;
  const auto look = [&] {
    watcher.look([&](const std::string& path) {
      const std::vector<std::string> copies = watcher.private_copies(path);
      loads.insert(loads.end(), copies.begin(), copies.end());
    });
  };
  look();
  EXPECT_TRUE(loads.empty()) << "unchanged";
  write_file(file, "the second build");
  look();
  EXPECT_TRUE(loads.empty()) << "changed at this look: perhaps still being written";
  look();
  ASSERT_EQ(loads.size(), 1u) << "held still since";
  look();
  EXPECT_EQ(loads.size(), 1u) << "loaded once";
  EXPECT_NE(loads[0], file);
  EXPECT_EQ(read_file(loads[0]), "the second build");
  write_file(file, "a third, being written");
  EXPECT_EQ(read_file(loads[0]), "the second build") << "the copy is the loaded module's own";
  WatchedModule& nav1 = watcher.modules()[0];
  nav1.running = loads[0];
  EXPECT_EQ(watcher.readable(loads[0] + ": the update routine faulted"), file + ": the update routine faulted");
}

// Gauges of one file share a loaded copy, a gauge placed again (its name in any case) has one
// more; a file is watched once however many gauges it serves.
TEST(ModuleWatcher, TheGaugesOfOneFileShareALoadedCopyAndAGaugePlacedAgainHasItsOwn) {
  Folder folder;
  const std::string pair = (folder.path / "pair.so").string(), nav = (folder.path / "nav1.so").string();
  write_file(pair, "pair");
  write_file(nav, "nav");
  ModuleWatcher watcher({{"face", pair, 0, 0, "pair_face"},
                         {"nav1", nav, 0, 0},
                         {"lamp", pair, 0, 0, "pair_lamp"},
                         {"face2", pair, 0, 0, "Pair_Face"}});
  std::vector<std::size_t> copies;
  for (const WatchedModule& m : watcher.modules()) copies.push_back(m.copy);
  EXPECT_EQ(copies, (std::vector<std::size_t>{0, 0, 0, 1}));
  EXPECT_EQ(watcher.files(), (std::vector<std::string>{pair, nav}));
  const std::vector<std::string> made = watcher.private_copies(pair);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(made[0], made[1]);
  EXPECT_EQ(read_file(made[1]), "pair");
  std::vector<std::string> loads;
  write_file(pair, "pair, rebuilt");
  for (int i = 0; i < 3; ++i) watcher.look([&](const std::string& path) { loads.push_back(path); });
  EXPECT_EQ(loads, std::vector<std::string>{pair});
}

// A file changing as it is copied is refused, and the copies already made of it go at once:
// a build rewriting a module met at every look left them in the session's folder till its end.
TEST(ModuleWatcher, CopiesOfAFileChangingAsItIsCopiedAreRemoved) {
  Folder folder;
  const std::string pair = (folder.path / "pair.so").string();
  write_file(pair, "pair");
  ModuleWatcher watcher({{"face", pair, 0, 0, "pair_face"}, {"face2", pair, 0, 0, "pair_face"}});
  write_file(pair, "pair, being rebuilt");  // since the watcher last looked
  EXPECT_THROW(watcher.private_copies(pair), ModuleError);
  std::size_t left = 0;
  const std::string own = "panelsim-live-" + std::to_string(getpid()) + "-";
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
    if (entry.path().filename().string().rfind(own, 0) != 0) continue;
    for (const auto& inside : std::filesystem::recursive_directory_iterator(entry.path()))
      left += inside.is_regular_file();
  }
  EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace panelsim
