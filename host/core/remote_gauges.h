// Gauges whose modules run outside this process (the 32-bit .gau files, in the runner under
// Wine). The panel keeps the simulator and the trace; this group mirrors what it needs of them
// and runs its gauges' routines elsewhere, all of them in one exchange per step.
//
// On a panel that also holds in-process gauges, the group's gauges take their turn after them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "element_view.h"
#include "module_interface.h"
#include "records.h"
#include "simulator.h"
#include "trace.h"

namespace panelsim {

// One gauge as the drawing code sees it: where it goes, how big it is, what to draw.
struct GaugeView {
  std::string name;
  std::string gauge_name;  // the name in the module's gauge header
  gauge::PixelPoint at{0, 0};
  int width = 0, height = 0;
  GaugeFrame frame;
};

class RemoteGauges {
 public:
  virtual ~RemoteGauges() = default;

  // Every call throws ModuleError on a fault, naming the module.
  virtual bool holds(const std::string& name) const = 0;
  virtual void add(const std::string& name, const std::string& path, gauge::PixelPoint at) = 0;
  // The steps of the panel. `update` is the panel's update count, for the trace rows.
  virtual void start(Simulator& simulator, Trace& trace, long update) = 0;
  virtual void tick(Simulator& simulator, Trace& trace, long update) = 0;
  virtual void press(Simulator& simulator, Trace& trace, long update, const std::string& gauge, int x, int y) = 0;
  virtual void release(Simulator& simulator, Trace& trace, long update) = 0;
  virtual void stop(Simulator& simulator, Trace& trace, long update) = 0;
  virtual void set_failure(std::uint32_t code, bool active) = 0;
  // True when the group's gauges are all the panel holds: nothing here reads the simulator
  // between their updates, so they may be sent in runs.
  virtual void set_alone(bool alone) = 0;
  // The gauges as they stand, in panel order; valid until the next step.
  virtual std::vector<GaugeView> views(Simulator& simulator, Trace& trace, long update, double brightness) = 0;
  // What each gauge had bound and installed at the last views(), in panel order.
  virtual std::vector<GaugeBindings> bindings() const = 0;
};

// Makes the group for a panel's first out-of-process gauge.
using RemoteGaugesFactory = std::function<std::unique_ptr<RemoteGauges>()>;

// True for a module that must run outside this process: on a native host, a 32-bit Windows
// library (a .gau in any case of the extension, or any file that starts as one).
bool runs_out_of_process(const std::string& path);

}  // namespace panelsim
