// The stand-in host at work: gauges on one panel, the simulator behind them, the service
// table routed here, the lifecycle, clicks and failures, and the trace of what happened.
//
// A tick is one panel update: held repeat-areas fire again, then every gauge in panel order
// runs update (the host refreshes each element's variables and calls its value or text
// routine, in tree order), generate and draw. A needle takes its first reading directly and
// from then on turns toward each new reading by at most turn_limit degrees per tick.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gauge_instance.h"
#include "host_table.h"
#include "remote_gauges.h"
#include "simulator.h"
#include "trace.h"

namespace panelsim {

class Panel final : public ServiceHandler {
 public:
  // One panel at a time: the service table routes to it.
  explicit Panel(Trace& trace);
  ~Panel() override;
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Loads and checks a module (ModuleError on any fault); `at` places it on the panel.
  GaugeInstance& add_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at = {0, 0});
  GaugeInstance* find_gauge(const std::string& name);

  // Reloading a module while the panel runs: a gauge taken off is killed first; a gauge put
  // at `index` in panel order is installed and initialized when the panel has started.
  void remove_gauge(const std::string& name);
  GaugeInstance& insert_gauge(std::size_t index, const std::string& name, const std::string& path,
                              gauge::PixelPoint at);
  const std::vector<std::unique_ptr<GaugeInstance>>& gauges() const { return gauges_; }

  // Out-of-process gauges (see remote_gauges.h): made by `factory` for the first module that
  // runs_out_of_process. Without a factory every module is loaded here.
  void set_remote_factory(RemoteGaugesFactory factory) { remote_factory_ = std::move(factory); }
  // A gauge here or out of process; ModuleError on any fault.
  void place_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at = {0, 0});
  // Every gauge as the drawing code sees it, in panel order (the out-of-process ones last).
  std::vector<GaugeView> views();

  Simulator& simulator() { return simulator_; }
  double brightness = 1.0;  // panel night dimming, 1 = full

  void set_failure(std::uint32_t code, bool active);
  bool failure_active(std::uint32_t code) const { return failures_.count(code) != 0; }

  // install and initialize every gauge; kill every gauge. The gauges' faults throw ModuleError.
  void start();
  void stop();
  void tick();
  long ticks() const { return ticks_; }

  // A press at a gauge pixel calls the routine of the first registered area under it; while
  // held, a MouseRepeat area is called again at every tick until release.
  void press(const std::string& gauge, int x, int y);
  void release();

  // ServiceHandler.
  std::uint32_t query_gauge(gauge::ElementHeader* root) override;
  void install_elements(gauge::ElementHeader* root, std::uint32_t value) override;
  void initialize_elements(gauge::ElementHeader* root) override;
  void update_elements(gauge::ElementHeader* root) override;
  void generate_elements(gauge::ElementHeader* root, std::uint32_t value) override;
  void plot_elements(gauge::ElementHeader* root) override;
  void kill_elements(gauge::ElementHeader* root) override;
  void install_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header, void* image) override;
  void register_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header) override;
  void unregister_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header) override;
  void send_key_event(std::uint32_t id, std::uint32_t parameter) override;
  void initialize_variable(gauge::ModuleVariable* variable) override;
  void bind_named_variable(gauge::ModuleVariable* variable, const char* name) override;
  void lookup_variable(gauge::ModuleVariable* variable) override;
  const char* calling_module() const override;

 private:
  struct Held {
    GaugeInstance* gauge;
    gauge::MouseRect* entry;
    int number;  // entry number in its list, from 1
  };

  // Calls into the gauge's code with `current_` set; a fault it leaves ends the outermost call
  // with ModuleError.
  template <typename Call>
  void call_into(GaugeInstance& gauge, const char* routine, Call call);
  // Runs one of the gauge's routines with the processor's faults caught; false when it faulted.
  // `routine()` names it for the message.
  template <typename Name, typename Call>
  bool guard_routine(GaugeInstance& gauge, Name routine, Call call);
  void fault(const std::string& what);
  GaugeInstance* gauge_for_root(gauge::ElementHeader* root, const char* service);
  GaugeInstance* gauge_for_header(gauge::GaugeHeader* header, const char* service);
  bool writable_variable(gauge::ModuleVariable* variable, const char* service);

  void apply_failures(GaugeInstance& gauge);
  void update_element(GaugeInstance& gauge, int index);
  void refresh(gauge::ModuleVariable& variable);
  void trace_row(const GaugeInstance& gauge, int element, const char* event, std::string value,
                 std::string detail = {});
  void click(Held& held, bool repeat);

  Trace& trace_;
  Simulator simulator_;
  std::vector<std::unique_ptr<GaugeInstance>> gauges_;
  RemoteGaugesFactory remote_factory_;
  std::unique_ptr<RemoteGauges> remote_;
  std::set<std::uint32_t> failures_;
  GaugeInstance* current_ = nullptr;  // the gauge whose code is running
  std::optional<std::string> fault_;
  std::optional<Held> held_;
  long ticks_ = 0;
  bool started_ = false;
};

}  // namespace panelsim
