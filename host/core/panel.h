// The stand-in host at work: gauges on one panel, the simulator behind them, the clock,
// clicks and failures, and the trace of what happened. Each gauge is a GaugeModule (the
// in-process twin or a module run elsewhere); a panel is a plain object, and several may live
// in one process.
//
// A tick is one panel update: a repeat area held past the hold delay fires again, then every
// gauge in panel order
// runs update (the host refreshes each element's variables and calls its value or text
// routine, in tree order), generate and draw. A needle takes its first reading directly and
// from then on turns toward each new reading by at most turn_limit degrees per tick.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/element_view.h"
#include "core/module_interface.h"
#include "core/simulator.h"
#include "core/trace.h"
#include "host_vocabulary.h"

namespace panelsim {

class Panel;

// One gauge as the drawing code sees it: where it goes, how big it is, what to draw.
struct GaugeView {
  std::string name;
  std::string gauge_name;  // the name in the module's gauge header
  gauge::PixelPoint at{0, 0};
  int width = 0, height = 0;
  GaugeFrame frame;
  // Which loading of a module this is, unique in the process: a gauge reloaded or put back
  // has a new one, so what is kept of its description and bitmaps can tell it apart.
  std::uint64_t load = 0;
  std::vector<std::string> module_gauges = {};  // every gauge its module holds
};

// One gauge on the panel.
class PanelGauge final : public ModuleHost {
 public:
  PanelGauge(Panel& panel, std::string name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at);

  const std::string& name() const { return name_; }
  gauge::PixelPoint at() const { return at_; }
  std::uint64_t load() const { return load_; }
  GaugeModule& module() const { return *module_; }
  const GaugeDescription& description() const { return module_->description(); }
  int width() const { return description().width; }
  int height() const { return description().height; }

  // The gauge as it stands, for the drawing code.
  GaugeFrame frame(double brightness) const;

  // ModuleHost: reports go to the panel's trace under this gauge's name.
  Simulator& simulator() override;
  bool tracing() const override;
  void observe(Observation observation) override;
  void observe_numbers(std::span<const NumberRow> rows, long update) override;
  void visible(int element, bool shown) override;
  void visibility(std::span<const std::uint8_t> shown, long update) override;
  void key_event(std::uint32_t id, std::uint32_t parameter, long update) override;
  long update() const override;
  bool may_hold() const override;

 private:
  friend class Panel;
  Panel& panel_;
  std::string name_;
  int trace_key_;  // the trace's number for the name
  std::unique_ptr<GaugeModule> module_;
  gauge::PixelPoint at_;
  std::uint64_t load_;
};

class Panel {
 public:
  explicit Panel(Trace& trace);
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Opens and checks a module (ModuleError on any fault) with the panel's opener, the in-process
  // twin without one, for its gauge named `gauge` (module_interface.h: open_gauge_module; "" for
  // its first, GaugeNotHeld when it holds none so named); `at` places it on the panel.
  PanelGauge& add_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at = {0, 0},
                        const std::string& gauge = {});
  PanelGauge& add_gauge(const std::string& name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at = {0, 0});
  PanelGauge* find_gauge(const std::string& name);

  // Reloading a module while the panel runs: a gauge taken off is stopped first; a gauge put
  // at `index` in panel order is started when the panel has started.
  void remove_gauge(const std::string& name);
  PanelGauge& insert_gauge(std::size_t index, const std::string& name, const std::string& path, gauge::PixelPoint at,
                           const std::string& gauge = {});
  // The index at which gauge `name` goes back among those still on the panel, so that they
  // keep the order of `order` (every gauge's name, on the panel or not).
  std::size_t index_among_survivors(const std::vector<std::string>& order, const std::string& name);
  const std::vector<std::unique_ptr<PanelGauge>>& gauges() const { return gauges_; }

  // How the panel opens its modules (module_interface.h); unset: each in this process.
  void set_opener(ModuleOpener opener) { opener_ = std::move(opener); }
  // Every gauge as the drawing code sees it, in panel order.
  std::vector<GaugeView> views();
  // What every gauge has bound and installed, in panel order.
  std::vector<GaugeBindings> bindings() const;

  // The simulator, with every call the gauges hold back carried out first.
  Simulator& simulator() {
    deliver();
    return simulator_;
  }
  // Carries out the calls the gauges hold back (module_interface.h), so that the trace and the
  // simulator are up to date.
  void deliver();
  // A variable set between updates: among the calls the gauges hold when they hold them, so that
  // a run of updates with values set between them need not be carried out at each.
  void set_variable(std::uint32_t token, double value);
  void set_named(const std::string& name, std::int32_t value);
  double brightness = 1.0;  // panel night dimming, 1 = full

  void set_failure(std::uint32_t code, bool active);
  bool failure_active(std::uint32_t code) const { return failures_.count(code) != 0; }

  // start and stop every gauge. The gauges' faults throw ModuleError.
  void start();
  void stop();
  void tick();
  long ticks() const { return ticks_; }

  // A press at a gauge pixel calls the routine of the first registered area under it, once; a
  // MouseRepeat area still held is called again at every tick from the `hold_delay`-th tick
  // after the press until release. A press and release between two ticks is one call.
  void press(const std::string& gauge, int x, int y);
  void release();
  long hold_delay = gauge::hold_delay_updates(gauge::UpdatesPerSecond);

 private:
  friend class PanelGauge;
  std::unique_ptr<GaugeModule> open(const std::string& path, const std::string& gauge);
  PanelGauge& put(std::size_t index, const std::string& name, std::unique_ptr<GaugeModule> module,
                  gauge::PixelPoint at);
  void regroup();  // after a gauge comes or goes: may the gauges hold their calls back?
  void drop_hold();
  void trace_row(const PanelGauge& gauge, long update, int element, const char* event, std::string_view value,
                 std::string_view detail = {});

  Trace& trace_;
  Simulator simulator_;
  std::vector<std::unique_ptr<PanelGauge>> gauges_;
  ModuleOpener opener_;
  bool holding_ = false;  // every gauge holds its calls in one group
  std::set<std::uint32_t> failures_;
  PanelGauge* held_ = nullptr;
  long pressed_at_ = 0;  // the ticks done when the held area was pressed
  long ticks_ = 0;
  bool started_ = false;
};

}  // namespace panelsim
