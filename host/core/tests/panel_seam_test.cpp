// The panel drives any GaugeModule the same way: a scripted module records the calls it gets
// and reports observations and key events, as a module in another process would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/module_error.h"
#include "core/panel.h"
#include "host_vocabulary.h"

namespace {

using namespace panelsim;

// Logs the calls that drive it into a list shared by the modules of one panel, which is how a test
// sees the order across gauges. The list is held by reference and must outlive the module.
class ScriptedModule final : public GaugeModule {
 public:
  ScriptedModule(std::string key, std::vector<std::string>& calls) : calls_(calls) {
    description_.path = key + ".gau";
    description_.module_key = key;
    description_.name = key;
    description_.width = 10;
    description_.height = 10;
    ElementDescription root;
    root.bitmap_id = 1;
    // Failure 6 is the one code that set_failures acts on, so the description and the behaviour
    // agree.
    root.failures = {{6, gauge::ReactionBlank}};
    description_.elements.push_back(root);
    states_.resize(1);
  }

  const GaugeDescription& description() const override { return description_; }
  std::span<const std::uint8_t> bitmap(std::int32_t) const override { return {}; }
  void start(ModuleHost&) override { log("start"); }
  void update(ModuleHost& host) override {
    log("update");
    host.observe({0, "visible", states_[0].visible() ? "1" : "0", {}});
    // Strictly above 200, and sent again at each update while the speed stays there.
    if (host.simulator().variable(gauge::TokenAirspeed) > 200) host.key_event(gauge::KeyYawDamperFast, 0);
  }
  void stop(ModuleHost&) override { log("stop"); }
  bool press(ModuleHost& host, int x, int y) override {
    log("press " + std::to_string(x) + "," + std::to_string(y));
    // The press is logged before this test, so a miss shows up among the calls too. Only x below 5
    // hits, and a hit reports a click against element -1.
    if (x >= 5) return false;
    host.observe({-1, "click", "0", "area 1"});
    return true;
  }
  void repeat(ModuleHost&) override { log("repeat"); }
  void release() override { log("release"); }
  void set_failures(const std::set<std::uint32_t>& active) override { states_[0].blanked = active.count(6) != 0; }
  std::span<const ElementState> states() const override { return states_; }
  std::vector<BoundVariableInfo> bound_variables() const override { return {}; }
  std::vector<MouseAreaInfo> mouse_areas() const override { return {}; }

 private:
  void log(const std::string& call) { calls_.push_back(description_.name + " " + call); }
  std::vector<std::string>& calls_;
  GaugeDescription description_;
  std::vector<ElementState> states_;
};

// The lists and the trace are declared before the panel, so they are destroyed after it and the
// modules can still log while the panel goes away. The observer captures this, so the struct must
// stay where it was built.
struct ScriptedPanel {
  std::vector<std::string> calls;
  std::vector<std::string> rows;
  Trace trace;
  Panel panel{trace};

  ScriptedPanel() {
    trace.every_visible = true;  // a row per element per update, whatever changed
    trace.observer = [this](const TraceRowView& v) {
      const TraceRow r = to_row(v);
      rows.push_back(std::to_string(r.update) + "," + r.gauge + "," + std::to_string(r.element) + "," + r.event + "," +
                     r.value + "," + r.detail);
    };
    // Gauge names and module names differ on purpose in the checks: rows carry a and b, calls
    // carry one and two.
    panel.add_gauge("a", std::make_unique<ScriptedModule>("one", calls));
    panel.add_gauge("b", std::make_unique<ScriptedModule>("two", calls));
  }
};

TEST(PanelSeam, CallsEveryGaugeInPanelOrderWithTheHeldOneRepeatedFirst) {
  ScriptedPanel p;
  p.panel.hold_delay = 1;  // repeats from the first update after the press
  p.panel.tick();
  p.panel.press("b", 1, 1);
  p.panel.tick();
  p.panel.press("a", 7, 7);  // a miss: the hold on b ends
  p.panel.tick();
  p.panel.stop();
  // The hold on two gives its repeat ahead of both updates of the second tick, and its release
  // comes before the press that goes to one.
  const std::vector<std::string> expected = {"one start",  "two start",  "one update", "two update",  "two press 1,1",
                                             "two repeat", "one update", "two update", "two release", "one press 7,7",
                                             "one update", "two update", "one stop",   "two stop"};
  EXPECT_EQ(p.calls, expected);
  // Three ticks of two visible rows make six, and the click and the miss add one each. A press
  // between ticks is recorded under the number of the tick before it, hence 1 for the click and 2
  // for the miss.
  ASSERT_EQ(p.rows.size(), 8u);
  EXPECT_EQ(p.rows[2], "1,b,-1,click,0,area 1");
  EXPECT_EQ(p.rows[5], "2,a,-1,miss,,7,7");
}

TEST(PanelSeam, ReportsBecomeTraceRowsAndKeyEventsReachTheSimulator) {
  ScriptedPanel p;
  p.panel.simulator().set_variable(gauge::TokenAirspeed, 250);
  p.panel.set_failure(6, true);
  p.panel.tick();
  // The active failure blanks both roots, so visible is 0, and 250 is above the 200 threshold, so
  // each gauge sends its key within its own update, before the next gauge runs.
  const std::vector<std::string> expected = {"1,a,0,visible,0,", "1,a,-1,key,0,0x10215 yaw_damper_fast",
                                             "1,b,0,visible,0,", "1,b,-1,key,0,0x10215 yaw_damper_fast"};
  EXPECT_EQ(p.rows, expected);
  EXPECT_EQ(p.panel.simulator().key_log().size(), 2u);
  p.panel.set_failure(6, false);
  // Clearing the failure shows in the frame without another tick.
  EXPECT_TRUE(p.panel.gauges()[0]->frame(1.0).states[0].visible());
}

TEST(PanelSeam, OneGaugePerLoadedModule) {
  ScriptedPanel p;
  try {
    // The gauge name c is new; it is the module key "one", already used by gauge a, that gets it
    // refused.
    p.panel.add_gauge("c", std::make_unique<ScriptedModule>("one", p.calls));
    FAIL() << "a second gauge of one loaded module was accepted";
  } catch (const ModuleError& e) {
    EXPECT_STREQ(e.what(),
                 "one.gau: is already on the panel as gauge a (one gauge per loaded copy; a gauge placed again runs "
                 "from a copy of its own when named alike each time)");
  }
}

// A module that holds its updates back while the panel allows it, as the runner's modules do:
// the updates of every module of one group are carried out together, in order, on deliver().
struct HoldGroup {
  std::vector<std::function<void()>> held;
  void deliver() {
    // The list is taken out before anything runs, so a call that leads back to deliver() finds it
    // empty instead of running the same calls twice, and one that adds a call does not disturb the
    // loop.
    std::vector<std::function<void()>> now = std::move(held);
    held.clear();
    for (auto& call : now) call();
  }
};

// Queues its updates in a group shared with other modules, so calls from several gauges keep one
// common order. The group is held by reference and must outlive the module.
class HoldingModule final : public GaugeModule {
 public:
  HoldingModule(std::string key, HoldGroup& group) : group_(group) {
    description_.path = key + ".gau";
    description_.module_key = key;
    description_.name = key;
    description_.elements.emplace_back();
    states_.resize(1);
  }

  const GaugeDescription& description() const override { return description_; }
  std::span<const std::uint8_t> bitmap(std::int32_t) const override { return {}; }
  void start(ModuleHost&) override {}
  void update(ModuleHost& host) override {
    host_ = &host;
    // The update number is copied now because the host will have moved on by the time a held call
    // runs; the row and the key event must carry the number they belong to. The host itself is
    // captured by reference and must still exist at delivery.
    auto call = [&host, update = host.update()] {
      host.observe({0, "value", std::to_string(update), {}, update});
      if (host.simulator().variable(gauge::TokenAirspeed) > 200) host.key_event(gauge::KeyYawDamperFast, 0, update);
    };
    if (host.may_hold()) {
      group_.held.push_back(call);
    } else {
      call();
    }
  }
  void stop(ModuleHost&) override {}
  bool press(ModuleHost&, int, int) override { return false; }
  void repeat(ModuleHost&) override {}
  void release() override {}
  void set_failures(const std::set<std::uint32_t>&) override {}
  std::span<const ElementState> states() const override {
    // Held updates are carried out first, so a reader of the states does not get ahead of them.
    group_.deliver();
    return states_;
  }
  std::vector<BoundVariableInfo> bound_variables() const override { return {}; }
  std::vector<MouseAreaInfo> mouse_areas() const override { return {}; }
  // The group's address is its identity: modules built on the same group return the same pointer.
  const void* hold_group() const override { return &group_; }
  void deliver() override { group_.deliver(); }
  bool hold_variable(std::uint32_t token, double value) override {
    // False means the value was not queued and the caller has to set it itself. With no update
    // waiting there is no order to keep, and before the first update there is no host to set it
    // through.
    if (host_ == nullptr || group_.held.empty()) return false;
    // Joins the same queue as the updates, so those held earlier run with the old value and those
    // held later with the new one.
    group_.held.push_back([this, token, value] { host_->simulator().set_variable(token, value); });
    return true;
  }

 private:
  HoldGroup& group_;
  ModuleHost* host_ = nullptr;
  GaugeDescription description_;
  std::vector<ElementState> states_;
};

// The group comes before the panel so that it outlives the modules that refer to it. Its rows
// leave out element and detail.
struct HoldingPanel {
  HoldGroup group;
  std::vector<std::string> rows;
  Trace trace;
  Panel panel{trace};

  HoldingPanel() {
    trace.observer = [this](const TraceRowView& v) {
      const TraceRow r = to_row(v);
      rows.push_back(std::to_string(r.update) + "," + r.gauge + "," + r.event + "," + r.value);
    };
    panel.add_gauge("a", std::make_unique<HoldingModule>("one", group));
    panel.add_gauge("b", std::make_unique<HoldingModule>("two", group));
  }
};

TEST(PanelSeam, GaugesOfOneGroupHoldTheirUpdatesUntilThePanelNeedsThem) {
  HoldingPanel p;
  p.panel.tick();
  p.panel.tick();
  EXPECT_TRUE(p.rows.empty());
  // Two gauges over two ticks, none of them run yet.
  EXPECT_EQ(p.group.held.size(), 4u);
  // Reaching for the simulator carries them out first, each row at its own update.
  p.panel.simulator().set_variable(gauge::TokenAirspeed, 250);
  const std::vector<std::string> first = {"1,a,value,1", "1,b,value,1", "2,a,value,2", "2,b,value,2"};
  EXPECT_EQ(p.rows, first);
  p.panel.tick();
  // The third tick is held as well, and this call to simulator() is what delivers it, so it has to
  // precede the look at the last row. At 250 each gauge sends one key, which makes two.
  EXPECT_EQ(p.panel.simulator().key_log().size(), 2u);
  EXPECT_EQ(p.rows.back(), "3,b,key,0");
}

TEST(PanelSeam, AValueSetBetweenHeldUpdatesIsCarriedOutAmongThem) {
  HoldingPanel p;
  p.panel.tick();
  p.panel.set_variable(gauge::TokenAirspeed, 250);
  p.panel.tick();
  EXPECT_TRUE(p.rows.empty());
  // Two updates, the queued value, then two more updates.
  EXPECT_EQ(p.group.held.size(), 5u);
  // The first update ran before the value was set, the second after.
  EXPECT_EQ(p.panel.simulator().variable(gauge::TokenAirspeed), 250);
  // In update 1 the speed is still 0, so no key is sent; in update 2 it is 250 and each gauge
  // follows its value row with a key.
  const std::vector<std::string> in_order = {"1,a,value,1", "1,b,value,1", "2,a,value,2",
                                             "2,a,key,0",   "2,b,value,2", "2,b,key,0"};
  EXPECT_EQ(p.rows, in_order);
  // With nothing held, it is set at once.
  p.panel.set_variable(gauge::TokenAirspeed, 100);
  // Reading the simulator above emptied the queue, so hold_variable declines and the panel sets
  // the value directly.
  EXPECT_TRUE(p.group.held.empty());
  EXPECT_EQ(p.panel.simulator().variable(gauge::TokenAirspeed), 100);
}

TEST(PanelSeam, AGaugeOfNoGroupOnThePanelStopsTheHolding) {
  std::vector<std::string> calls;  // outlives the panel, whose end the module logs
  HoldingPanel p;
  p.panel.add_gauge("c", std::make_unique<ScriptedModule>("three", calls));
  p.panel.tick();
  // The two that share a group run at once as well; otherwise their rows would come after those of
  // c, out of panel order.
  EXPECT_TRUE(p.group.held.empty());
  const std::vector<std::string> in_panel_order = {"1,a,value,1", "1,b,value,1", "1,c,visible,1"};
  EXPECT_EQ(p.rows, in_panel_order);
}

TEST(PanelSeam, AGaugeTakenOffReportsWhatItHeldFirst) {
  HoldingPanel p;
  p.panel.tick();
  p.panel.remove_gauge("b");
  // Both held updates come out, not just that of b, since the queue is delivered as a whole.
  const std::vector<std::string> held = {"1,a,value,1", "1,b,value,1"};
  EXPECT_EQ(p.rows, held);
  p.panel.tick();
  EXPECT_EQ(p.group.held.size(), 1u);  // alone in its group, the gauge left holds again
}

}  // namespace
