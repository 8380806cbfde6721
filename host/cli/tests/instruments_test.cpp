// test_instruments driven through the host: value routines get their own records, needles
// honour their turn limit update by update, clicks, key events, failures, and (with the
// drawing library) the picture at a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "core/panel.h"

#if PANELSIM_HAVE_DRAW
#include "draw/gauge_renderer.h"
#endif

namespace {

using namespace panelsim;

constexpr int Needle = 1, Drum = 2, Lamp = 3, Readout = 4;

struct HostRun {
  std::vector<TraceRow> rows;
  Trace trace;
  Panel panel{trace};
  PanelGauge& gauge;

  HostRun() : gauge(panel.add_gauge("inst", TEST_INSTRUMENTS_MODULE)) {
    trace.observer = [this](const TraceRowView& r) { rows.push_back(to_row(r)); };
    panel.start();
  }
  // Values of one event of one element, by update.
  std::map<long, std::string> values(int element, const std::string& event) const {
    std::map<long, std::string> found;
    for (const TraceRow& r : rows) {
      if (r.element == element && r.event == event) found[r.update] = r.value;
    }
    return found;
  }
  // An element's visibility after an update: the trace says it when it changes.
  std::string visible_at(int element, long update) const {
    std::string shown;
    for (const TraceRow& r : rows) {
      if (r.element == element && r.event == "visible" && r.update <= update) shown = r.value;
    }
    return shown;
  }
  std::string text_at(long update) const {
    for (const TraceRow& r : rows) {
      if (r.update == update && r.element == Readout && r.event == "text") return r.detail;
    }
    return "";
  }
};

TEST(Instruments, ValueRoutinesGetTheirElementsOwnDrivingRecord) {
  HostRun run;
  run.panel.simulator().set_variable(61, 62.5);
  run.panel.simulator().set_variable(62, 4);
  run.panel.tick();
  // The routines answer -999 for any other record.
  EXPECT_EQ(run.values(Needle, "value").at(1), "62.5");
  EXPECT_EQ(run.values(Drum, "value").at(1), "4");
}

TEST(Instruments, NeedleTurnsAtMostItsLimitPerUpdate) {
  HostRun run;
  run.panel.tick();                             // first reading, 0: straight up
  run.panel.simulator().set_variable(61, 100);  // straight down, 180 degrees away
  for (int i = 0; i < 20; ++i) run.panel.tick();
  const auto directions = run.values(Needle, "direction");
  const std::vector<std::string> expected = {"0.000",   "10.000",  "20.000",  "30.000",  "40.000",  "50.000",
                                             "60.000",  "70.000",  "80.000",  "90.000",  "100.000", "110.000",
                                             "120.000", "130.000", "140.000", "150.000", "160.000", "170.000",
                                             "180.000", "180.000", "180.000"};
  ASSERT_EQ(directions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(directions.at(static_cast<long>(i) + 1), expected[i]) << i;
}

TEST(Instruments, TextRoutineGetsTheIntegerValueAndTheSwapComesBackThroughTheSimulator) {
  HostRun run;
  run.panel.simulator().set_variable(24, 0x1080);
  run.panel.tick();
  EXPECT_EQ(run.text_at(1), "1080:0");
  run.panel.press("inst", 140, 60);  // the button sends 0x100AC with 0x1170
  run.panel.release();
  run.panel.tick();
  EXPECT_EQ(run.text_at(2), "1170:0");
  ASSERT_EQ(run.panel.simulator().key_log().size(), 1u);
  EXPECT_EQ(run.panel.simulator().key_log()[0].id, 0x100ACu);
}

// A press calls its area once; a repeating area still held is called again at every update
// from the hold delay on, until the release.
TEST(Instruments, RepeatAreaRepeatsOnlyWhenHeldPastTheHoldDelay) {
  struct {
    long delay;
    int held;  // updates between press and release
    std::vector<std::string> clicks;
  } const cases[] = {
      {9, 0, {"1 area 2"}},  // press and release between two updates: one call
      {9, 2, {"1 area 2"}},  // a short click
      {9, 8, {"1 area 2"}},  // just short of half a second at 18 updates a second
      {9, 9, {"1 area 2", "10 area 2 repeat"}},
      {9, 11, {"1 area 2", "10 area 2 repeat", "11 area 2 repeat", "12 area 2 repeat"}},
      {1, 2, {"1 area 2", "2 area 2 repeat", "3 area 2 repeat"}},
  };
  for (const auto& c : cases) {
    HostRun run;
    run.panel.hold_delay = c.delay;
    run.panel.tick();
    run.panel.press("inst", 115, 55);
    for (int i = 0; i < c.held; ++i) run.panel.tick();
    run.panel.release();
    for (int i = 0; i < 3; ++i) run.panel.tick();
    std::vector<std::string> clicks;
    for (const TraceRow& r : run.rows) {
      if (r.event == "click") clicks.push_back(std::to_string(r.update) + " " + r.detail);
    }
    EXPECT_EQ(clicks, c.clicks) << "delay " << c.delay << ", held " << c.held;
  }
}

TEST(Instruments, ClickOnNoAreaIsAMiss) {
  HostRun run;
  run.panel.press("inst", 1, 1);
  EXPECT_EQ(run.rows.back().event, "miss");
}

TEST(Instruments, FreezeStopsUpdatesAndBlankHidesTheElement) {
  HostRun run;
  run.panel.simulator().set_variable(61, 40);
  run.panel.tick();
  run.panel.set_failure(6, true);
  run.panel.simulator().set_variable(61, 50);
  run.panel.tick();
  EXPECT_EQ(run.values(Needle, "value").count(2), 0u);  // frozen: no call
  EXPECT_EQ(run.visible_at(Needle, 2), "1");
  run.panel.set_failure(6, false);
  run.panel.set_failure(3, true);
  run.panel.tick();
  EXPECT_EQ(run.values(Needle, "value").at(3), "50");
  EXPECT_EQ(run.visible_at(Needle, 3), "0");  // blanked
  EXPECT_EQ(run.visible_at(Lamp, 3), "1");    // no failure list
}

TEST(Instruments, GaugeHidesTheLampByThePanelVariable) {
  HostRun run;
  run.panel.tick();
  run.panel.simulator().set_named("Light", 1);
  run.panel.tick();
  EXPECT_EQ(run.visible_at(Lamp, 1), "1");
  EXPECT_EQ(run.visible_at(Lamp, 2), "0");
}

#if PANELSIM_HAVE_DRAW
TEST(Instruments, PictureAtCheckedPixels) {
  HostRun run;
  run.panel.simulator().set_variable(61, 50);  // needle to the right
  run.panel.simulator().set_variable(62, 2);   // drum on digit 2: green
  run.panel.simulator().set_variable(354, 1);  // lamp on: green
  run.panel.tick();
  const RgbaImage image = draw_gauge(run.gauge.frame(1.0));
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 120);
  auto rgb = [&](int x, int y) { return image.at(x, y) & 0xFFFFFF; };
  EXPECT_EQ(rgb(75, 60), rgba(255, 255, 255) & 0xFFFFFF) << "needle shaft, pointing right";
  EXPECT_NE(rgb(50, 35), rgba(255, 255, 255) & 0xFFFFFF) << "no needle straight up";
  EXPECT_EQ(rgb(116, 26), rgba(0, 250, 0) & 0xFFFFFF) << "drum window on digit 2";
  EXPECT_EQ(rgb(120, 60), rgba(0, 220, 0) & 0xFFFFFF) << "lamp image 1";
  EXPECT_EQ(rgb(5, 5), rgba(40, 44, 52) & 0xFFFFFF) << "face";
}
#endif

}  // namespace
