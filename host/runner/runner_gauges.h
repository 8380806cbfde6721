// The out-of-process gauges of a panel, run by one runner (see protocol.h): each step of the
// panel is one Sync carrying what changed here since the last, and its reply brings back the
// trace rows, the key events, the panel variables the gauges changed and, when a picture is
// wanted, the element states. Each gauge is mirrored here as the element descriptions and
// states the drawing code takes (element_view.h), with its bitmaps, so it is drawn like any other.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "protocol.h"
#include "remote_gauges.h"
#include "runner_client.h"

namespace panelsim::runner {

// A runner's gauge as the drawing code reads it.
class MirroredGauge {
 public:
  MirroredGauge(std::string name, gauge::PixelPoint at, Loaded loaded);

  const std::string& name() const { return name_; }
  // The states and bindings of a reply that asked for them.
  void apply(std::vector<ElementState> states, GaugeBindings bindings);
  GaugeView view(double brightness) const;
  const GaugeBindings& bindings() const { return bindings_; }

 private:
  std::string name_;
  std::string gauge_name_;
  gauge::PixelPoint at_;
  int width_ = 0, height_ = 0;
  std::vector<panelsim::ElementDescription> elements_;
  std::vector<panelsim::ElementState> states_;
  std::map<std::int32_t, std::vector<std::uint8_t>> bitmaps_;
  GaugeBindings bindings_;
};

// Alone on a panel (no in-process gauge to take turns with), the group sends a run of updates
// with nothing set here between them as one Sync when something else comes: a variable set
// here, a failure, a click, a picture, the end. The trace rows, key events and faults of those
// updates come then, in their order, with their own update numbers.
class RunnerGauges final : public RemoteGauges {
 public:
  explicit RunnerGauges(std::string runner) : runner_(std::move(runner)) {}
  // The panel's word that the group's gauges are all it holds.
  void set_alone(bool alone) override;
  // A run of updates is sent at this length at the latest, to keep a reply small.
  static constexpr long MaxRun = 512;

  bool holds(const std::string& name) const override;
  void add(const std::string& name, const std::string& path, gauge::PixelPoint at) override;
  void start(Simulator& simulator, Trace& trace, long update) override;
  void tick(Simulator& simulator, Trace& trace, long update) override;
  void press(Simulator& simulator, Trace& trace, long update, const std::string& gauge, int x, int y) override;
  void release(Simulator& simulator, Trace& trace, long update) override;
  void stop(Simulator& simulator, Trace& trace, long update) override;
  void set_failure(std::uint32_t code, bool active) override;
  std::vector<GaugeView> views(Simulator& simulator, Trace& trace, long update, double brightness) override;
  std::vector<GaugeBindings> bindings() const override;

 private:
  struct Changes {
    std::vector<VariableChange> variables;
    std::vector<NamedChange> named;
    bool empty() const { return variables.empty() && named.empty(); }
  };
  struct Run {
    long updates = 0;
    long first_update = 0;
    Changes before;  // set here before the run's first update
    std::vector<FailureChange> failures;
  };

  Changes changes_since_sent(const Simulator& simulator) const;
  void mark_sent(const Changes& changes);
  // One Sync with what changed here since the last, and its reply.
  void exchange(Sync request, Simulator& simulator, Trace& trace, long update);
  // Sends `request` and takes in the reply; `later` was set here after its updates.
  void send(Sync request, Simulator& simulator, Trace& trace, long update, const Changes& later);
  // Sends the run of updates waiting, if any.
  void flush();

  std::string runner_;
  std::unique_ptr<RunnerClient> client_;
  std::vector<MirroredGauge> gauges_;
  // What the runner's mirror of the simulator holds, to send only what changed.
  std::map<std::uint32_t, double> sent_variables_;
  std::map<std::string, std::int32_t> sent_named_;
  std::vector<FailureChange> pending_failures_;
  bool states_current_ = false;
  bool alone_ = false;
  Run run_;
  Simulator* run_simulator_ = nullptr;
  Trace* run_trace_ = nullptr;
};

// The factory the panel calls for its first out-of-process gauge; `runner` as --runner gives it.
RemoteGaugesFactory runner_factory(const std::string& runner);

}  // namespace panelsim::runner
