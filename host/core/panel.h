// The stand-in host at work: gauges on one panel, the simulator behind them, the clock,
// clicks and failures, and the trace of what happened. Each gauge is a GaugeModule (the
// in-process twin or a module run elsewhere); a panel is a plain object, and several may live
// in one process.
//
// A tick is one panel update: a held repeat-area fires again, then every gauge in panel order
// runs update (the host refreshes each element's variables and calls its value or text
// routine, in tree order), generate and draw. A needle takes its first reading directly and
// from then on turns toward each new reading by at most turn_limit degrees per tick.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "element_view.h"
#include "module_interface.h"
#include "remote_gauges.h"
#include "simulator.h"
#include "trace.h"

namespace panelsim {

class Panel;

// One gauge on the panel.
class PanelGauge final : public ModuleHost {
 public:
  PanelGauge(Panel& panel, std::string name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at);

  const std::string& name() const { return name_; }
  gauge::PixelPoint at() const { return at_; }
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
  void key_event(std::uint32_t id, std::uint32_t parameter) override;

 private:
  Panel& panel_;
  std::string name_;
  std::unique_ptr<GaugeModule> module_;
  gauge::PixelPoint at_;
};

class Panel {
 public:
  explicit Panel(Trace& trace);
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Opens and checks a module (ModuleError on any fault); `at` places it on the panel.
  PanelGauge& add_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at = {0, 0});
  PanelGauge& add_gauge(const std::string& name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at = {0, 0});
  PanelGauge* find_gauge(const std::string& name);

  // Reloading a module while the panel runs: a gauge taken off is stopped first; a gauge put
  // at `index` in panel order is started when the panel has started.
  void remove_gauge(const std::string& name);
  PanelGauge& insert_gauge(std::size_t index, const std::string& name, const std::string& path, gauge::PixelPoint at);
  const std::vector<std::unique_ptr<PanelGauge>>& gauges() const { return gauges_; }

  // Out-of-process gauges (see remote_gauges.h): made by `factory` for the first module that
  // runs_out_of_process. Without a factory every module is loaded here.
  void set_remote_factory(RemoteGaugesFactory factory) { remote_factory_ = std::move(factory); }
  // A gauge here or out of process; ModuleError on any fault.
  void place_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at = {0, 0});
  // Every gauge as the drawing code sees it, in panel order (the out-of-process ones last).
  std::vector<GaugeView> views();
  // What every gauge has bound and installed, in the order of views(); an out-of-process
  // gauge's as the last views() found them.
  std::vector<GaugeBindings> bindings() const;

  Simulator& simulator() { return simulator_; }
  double brightness = 1.0;  // panel night dimming, 1 = full

  void set_failure(std::uint32_t code, bool active);
  bool failure_active(std::uint32_t code) const { return failures_.count(code) != 0; }

  // start and stop every gauge. The gauges' faults throw ModuleError.
  void start();
  void stop();
  void tick();
  long ticks() const { return ticks_; }

  // A press at a gauge pixel calls the routine of the first registered area under it; while
  // held, a MouseRepeat area is called again at every tick until release.
  void press(const std::string& gauge, int x, int y);
  void release();

 private:
  friend class PanelGauge;
  void drop_hold();  // here only: the out-of-process gauges keep theirs until release
  void trace_row(const PanelGauge& gauge, int element, const char* event, std::string value, std::string detail = {});

  Trace& trace_;
  Simulator simulator_;
  std::vector<std::unique_ptr<PanelGauge>> gauges_;
  RemoteGaugesFactory remote_factory_;
  std::unique_ptr<RemoteGauges> remote_;
  std::set<std::uint32_t> failures_;
  PanelGauge* held_ = nullptr;
  long ticks_ = 0;
  bool started_ = false;
};

}  // namespace panelsim
