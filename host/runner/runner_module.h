// A gauge module run by the runner under Wine (protocol.h): a GaugeModule like the in-process
// twin, whose calls its panel's RunnerSession carries to the runner. It mirrors what the
// drawing code reads of the gauge: the description, the bitmaps, and the element states and
// bindings, fetched when asked for after a call has changed them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/module_interface.h"
#include "runner/protocol.h"

namespace panelsim::runner {

class RunnerSession;

class RunnerModule final : public GaugeModule {
 public:
  // Loads the module in the session's runner, for its gauge named `gauge` as open_gauge_module
  // chooses it; throws ModuleError.
  RunnerModule(std::shared_ptr<RunnerSession> session, const std::string& path, const std::string& gauge = {});
  ~RunnerModule() override;
  RunnerModule(const RunnerModule&) = delete;
  RunnerModule& operator=(const RunnerModule&) = delete;

  const GaugeDescription& description() const override { return description_; }
  std::span<const std::uint8_t> bitmap(std::int32_t id) const override;
  void start(ModuleHost& host) override;
  void update(ModuleHost& host) override;
  void stop(ModuleHost& host) override;
  bool press(ModuleHost& host, int x, int y) override;
  void repeat(ModuleHost& host) override;
  void release() override;
  void set_failures(const std::set<std::uint32_t>& active) override;
  std::span<const ElementState> states() const override;
  std::vector<BoundVariableInfo> bound_variables() const override;
  std::vector<MouseAreaInfo> mouse_areas() const override;
  const void* hold_group() const override { return session_.get(); }
  void deliver() override;
  bool hold_variable(std::uint32_t token, double value) override;
  bool hold_named(const std::string& name, std::int32_t value) override;

  // For the session: a call has changed the gauge; a reply brings its state.
  void changed() { current_ = false; }
  void take(GaugeState state);

 private:
  void fetch() const;  // the state, when a call has changed it

  std::shared_ptr<RunnerSession> session_;
  std::uint32_t number_ = 0;
  GaugeDescription description_;
  std::map<std::int32_t, std::vector<std::uint8_t>> bitmaps_;
  std::vector<ElementState> states_;
  GaugeBindings bindings_;
  bool current_ = false;
};

}  // namespace panelsim::runner
