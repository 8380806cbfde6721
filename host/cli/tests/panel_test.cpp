// Panels as plain objects: two live side by side, each with its own simulator and trace, and a
// plan stepped one update at a time gives the same trace as one run to the end. A module of two
// gauges serves each by its name, and both run on one panel apart.
#include "core/panel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/module_error.h"
#include "core/plan_runner.h"
#include "host_vocabulary.h"

namespace {

using namespace panelsim;

TEST(Panels, TwoPanelsInOneProcessKeepTheirOwnVariablesAndTraces) {
  std::vector<TraceRow> rows_a, rows_b;
  Trace trace_a, trace_b;
  trace_a.observer = [&](const TraceRowView& r) { rows_a.push_back(to_row(r)); };
  trace_b.observer = [&](const TraceRowView& r) { rows_b.push_back(to_row(r)); };
  Panel a(trace_a);
  Panel b(trace_b);
  a.add_gauge("inst", TEST_INSTRUMENTS_MODULE);
  b.add_gauge("back", TEST_BACKGROUND_MODULE);
  a.simulator().set_variable(gauge::TokenAirspeed, 62.5);
  b.simulator().set_named(gauge::LightVariable, 7);
  a.start();
  b.start();
  a.tick();
  b.tick();
  a.tick();
  b.simulator().set_named(gauge::LightVariable, 3);
  b.tick();

  for (const TraceRow& r : rows_a) EXPECT_EQ(r.gauge, "inst");
  for (const TraceRow& r : rows_b) EXPECT_EQ(r.gauge, "back");
  EXPECT_EQ(a.ticks(), 2);
  EXPECT_EQ(b.ticks(), 2);
  // The background gauge sends its panel's Light at every update; panel a's stays 0.
  std::vector<std::string> keys;
  for (const TraceRow& r : rows_b) {
    if (r.event == "key") keys.push_back(std::to_string(r.update) + ":" + r.value);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"1:7", "2:3"}));
  EXPECT_EQ(a.simulator().key_log().size(), 0u);
  ASSERT_EQ(b.simulator().key_log().size(), 2u);
  // The needle read panel a's airspeed through the same service table.
  bool read = false;
  for (const TraceRow& r : rows_a) read = read || (r.element == 1 && r.event == "value" && r.value == "62.5");
  EXPECT_TRUE(read);
}

std::string same_path(const std::string& module) { return module; }

Plan instruments_plan() {
  std::istringstream text(std::string("panelsim-plan 1\n") + "gauge inst " + TEST_INSTRUMENTS_MODULE +
                          " 0 0\n"
                          "set 61 100\n"
                          "update 3\n"
                          "press inst 115 55\n"
                          "frame held\n"
                          "update 2\n"
                          "release\n"
                          "update 1\n"
                          "frame end\n");
  return read_plan(text, "steps.plan");
}

TEST(PlanRun, SteppedOneUpdateAtATimeItWritesTheTraceOfAWholeRun) {
  const Plan plan = instruments_plan();
  std::ostringstream whole;
  {
    Trace trace(&whole);
    PlanHooks hooks;
    hooks.resolve_module = same_path;
    run_plan(plan, trace, hooks);
  }

  std::ostringstream stepped;
  std::vector<std::string> frames;
  Trace trace(&stepped);
  PlanHooks hooks;
  hooks.resolve_module = same_path;
  hooks.frame = [&](Panel& panel, const std::string& label) {
    frames.push_back(label + "@" + std::to_string(panel.ticks()));
  };
  PlanRun run(plan, trace, hooks);
  EXPECT_EQ(run.total_updates(), 6);
  std::vector<long> done;
  while (run.step()) done.push_back(run.updates_done());
  EXPECT_EQ(done, (std::vector<long>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(run.done());
  EXPECT_FALSE(run.step());
  // Each frame is taken once the updates before it are done and before the next one runs.
  EXPECT_EQ(frames, (std::vector<std::string>{"held@3", "end@6"}));
  EXPECT_EQ(stepped.str(), whole.str());
}

// The name after `!` finds its header as the simulator finds it: ASCII letters in any case,
// every other byte as it is; no name, the module's first.
TEST(ModuleOfSeveralGauges, ServesTheGaugeItsNameNamesInAnyCase) {
  struct Case {
    const char* asked;
    const char* served;  // "": not held
    int width, height;
  };
  const Case cases[] = {
      {"pair_face", "pair_face", 160, 120},
      {"pair_lamp", "pair_lamp", 120, 90},
      {"", "pair_face", 160, 120},
      {"Pair_Lamp", "pair_lamp", 120, 90},
      {"PAIR_FACE", "pair_face", 160, 120},
      {"pair_lamps", "", 0, 0},
      {"pair lamp", "", 0, 0},
      {"pair_l\xC1mp", "", 0, 0},
  };
  for (const Case& c : cases) {
    Trace trace;
    Panel panel(trace);
    try {
      const GaugeDescription& d = panel.add_gauge("g", TEST_PAIR_MODULE, {0, 0}, c.asked).description();
      EXPECT_EQ(d.name, c.served) << c.asked;
      EXPECT_EQ(d.width, c.width) << c.asked;
      EXPECT_EQ(d.height, c.height) << c.asked;
      EXPECT_EQ(d.module_gauges, (std::vector<std::string>{"pair_face", "pair_lamp"}));
    } catch (const GaugeNotHeld& e) {
      EXPECT_STREQ(c.served, "") << c.asked;
      EXPECT_EQ(e.held(), (std::vector<std::string>{"pair_face", "pair_lamp"}));
      EXPECT_TRUE(panel.gauges().empty()) << c.asked;
    }
  }
}

TEST(ModuleOfSeveralGauges, ItsGaugesRunOnOnePanelEachOnItsOwnRecords) {
  std::vector<TraceRow> rows;
  Trace trace;
  trace.observer = [&](const TraceRowView& r) { rows.push_back(to_row(r)); };
  Panel panel(trace);
  panel.add_gauge("face", TEST_PAIR_MODULE, {0, 0}, "pair_face");
  panel.add_gauge("lamp", TEST_PAIR_MODULE, {200, 0}, "pair_lamp");
  panel.simulator().set_variable(gauge::TokenMarkerBeacon, 1);
  panel.start();
  panel.tick();
  panel.press("face", 15, 15);  // the face's area
  panel.release();
  panel.press("lamp", 15, 15);  // the lamp has none
  panel.release();
  panel.tick();
  std::vector<std::string> seen;
  for (const TraceRow& r : rows) {
    if (r.event == "image" || r.event == "click" || r.event == "miss" || r.event == "key")
      seen.push_back(r.gauge + " " + r.event + " " + r.value + " " + r.detail);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"lamp image 1 ", "face key 0 0x10001", "face click 1 area 2",
                                            "lamp miss  15,15", "lamp image 1 "}));
}

// A plan's text run to its end, its modules' files as the plan names them.
void run_plan_text(const std::string& lines, const std::string& file, Trace& trace) {
  std::istringstream text("panelsim-plan 1\n" + lines);
  const Plan plan = read_plan(text, file);
  PlanHooks hooks;
  hooks.resolve_module = same_path;
  run_plan(plan, trace, hooks);
}

// A pick of a gauge the module lacks is the plan's fault at the pick, whatever else of the
// module is on the panel (its first gauge served in its place would be there twice).
TEST(PlanRun, APickOfAGaugeTheModuleLacksIsThePlansFaultAtThePick) {
  const std::string module = TEST_PAIR_MODULE;
  const std::string lacks = ": module " + module + " holds no gauge pair_lamps (its gauges: pair_face, pair_lamp)";
  struct Case {
    std::string gauges;  // lines after the first
    std::string error;
  };
  const Case cases[] = {
      {"gauge p " + module + " 0 0\npick p pair_lamps\n", "pick.plan:3: gauge p" + lacks},
      {"gauge a " + module + " 0 0\ngauge p " + module + " 0 0\npick p pair_lamps\n", "pick.plan:4: gauge p" + lacks},
      {"gauge a " + module + " 0 0\npick a pair_face\ngauge p " + module + " 0 0\npick p pair_lamps\n",
       "pick.plan:5: gauge p" + lacks},
      {"gauge a " + module + " 0 0\npick a pair_lamps\ngauge p " + module + " 0 0\npick p pair_lamps\n",
       "pick.plan:3: gauge a" + lacks},
  };
  for (const Case& c : cases) {
    Trace trace;
    try {
      run_plan_text(c.gauges + "update 1\n", "pick.plan", trace);
      ADD_FAILURE() << "ran: " << c.gauges;
    } catch (const PlanError& e) {
      EXPECT_EQ(std::string(e.what()), c.error + "; write one of them");
    }
  }
}

// The rows of one event of one element, as "gauge update value".
std::vector<std::string> rows_of(const std::vector<TraceRow>& rows, int element, const std::string& event) {
  std::vector<std::string> seen;
  for (const TraceRow& r : rows) {
    if (r.element == element && r.event == event)
      seen.push_back(r.gauge + " " + std::to_string(r.update) + " " + r.value);
  }
  return seen;
}

// A gauge placed again runs from a copy of its module of its own, as the simulator places it:
// the n-th placement of a gauge shares the n-th copy with the other gauges' n-th placements. The
// lamp of test_pair_shared shows once a face of its own copy is clicked.
TEST(PlanRun, AGaugePlacedAgainRunsFromACopyOfItsModule) {
  const std::string shared = TEST_PAIR_SHARED_MODULE, instruments = TEST_INSTRUMENTS_MODULE;
  struct Case {
    std::string gauges;
    const char* steps;
    int element;
    const char* event;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"gauge face " + shared + " 0 0\npick face pair_face\ngauge lamp " + shared +
           " 200 0\npick lamp pair_lamp\ngauge face2 " + shared + " 0 200\npick face2 Pair_Face\ngauge lamp2 " +
           shared + " 200 200\npick lamp2 PAIR_LAMP\n",
       "update 1\npress face 15 15\nrelease\nupdate 1\n",
       1,
       "visible",
       {"lamp 1 0", "lamp2 1 0", "lamp 2 1"}},
      {"gauge a " + instruments + " 0 0\ngauge b " + instruments + " 0 200\n",
       "set 61 100\nupdate 1\n",
       1,
       "value",
       {"a 1 100", "b 1 100"}},
  };
  for (const Case& c : cases) {
    std::vector<TraceRow> rows;
    Trace trace;
    trace.observer = [&](const TraceRowView& r) { rows.push_back(to_row(r)); };
    run_plan_text(c.gauges + c.steps, "twice.plan", trace);
    EXPECT_EQ(rows_of(rows, c.element, c.event), c.rows) << c.gauges;
  }
}

// A fault of a gauge run from a copy names the module's own file, as one of its first placement does.
TEST(PlanRun, AFaultOfAPlacementAfterTheFirstNamesTheModulesFile) {
  const std::string module = FAULTING_MODULE;
  Trace trace;
  try {
    run_plan_text("gauge a " + module + " 0 0\ngauge b " + module + " 0 200\nremove a\nupdate 2\n", "fault.plan",
                  trace);
    ADD_FAILURE() << "the gauge ran without its fault";
  } catch (const ModuleError& e) {
    EXPECT_EQ(e.file(), module);
    EXPECT_EQ(e.routine(), "update");
    EXPECT_EQ(std::string(e.what()).rfind(module + ": the update routine faulted: ", 0), 0u) << e.what();
  }
}

}  // namespace
