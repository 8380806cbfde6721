// One panel's runner (protocol.h): the RunnerModules of the panel send their calls through it.
// While the panel allows it (ModuleHost::may_hold), the calls of a run of updates are held back
// and sent as one Sync when the panel next needs them carried out, or when MostHeld are waiting;
// otherwise each call is one Sync. Each Sync carries first what changed in the simulator since
// the last, and its reply brings the calls' reports, which reach each call's host in order, and
// the panel variables the gauges changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/module_interface.h"
#include "core/simulator.h"
#include "runner/protocol.h"
#include "runner/runner_client.h"

namespace panelsim::runner {

class RunnerModule;

class RunnerSession {
 public:
  // `runner` as --runner gives it; the runner starts with the first load.
  explicit RunnerSession(std::string runner) : runner_(std::move(runner)) {}

  // Every call throws ModuleError on a fault, naming the module.
  Loaded load(const std::string& path, const std::string& gauge, RunnerModule& module);
  void forget(std::uint32_t gauge);  // the module is gone: its gauge is unloaded

  // A call whose reports go to `host`.
  void call(ModuleHost& host, Call call);
  // A call that reports nothing and answers nothing (release, failures): it goes with the next.
  void queue(Call call) { held_.push_back({std::move(call), nullptr, 0}); }
  // Sent at once, with every call held: whether it hit a mouse area.
  bool press(ModuleHost& host, Call call);
  // A variable set between held calls, carried out among them here as in the runner; false when
  // nothing is held yet (it is then set at once).
  bool hold_change(Call change);
  // Sends what is held; with `states`, every gauge's state comes back too.
  void deliver(bool states = false);

  static constexpr std::size_t MostHeld = 2048;

 private:
  struct Held {
    Call call;
    ModuleHost* host;  // null for a call that reports nothing
    long update;
  };
  struct Changes {
    std::vector<VariableChange> variables;
    std::vector<NamedChange> named;
  };

  void hold(ModuleHost& host, Call call);  // a call with reports, held until sent
  Changes changes_since_sent() const;
  // A reply as it is taken, part after part.
  struct Taking {
    const std::vector<Held>& calls;
    std::map<std::uint32_t, double> before;  // the simulator's variables before it
    std::size_t next_change = 0;             // the first call not yet looked at for a change
  };
  void take_reports(const ReportList& reports, Taking& taking);
  void take_each(const ReportList& reports, Taking& taking);
  void take(Synced reply, Taking& taking);
  void apply_changes(const std::vector<Held>& calls, std::size_t& next, std::size_t until);
  void keep_visibility(std::uint32_t gauge, const ReportView& report);
  void add_number(const Held& h, const NumberRow& row);
  void hand_over_numbers();
  [[noreturn]] void garbled(const std::string& what) const;

  std::string runner_;
  std::unique_ptr<RunnerClient> client_;
  std::string first_path_;
  std::map<std::uint32_t, RunnerModule*> modules_;
  std::map<std::uint32_t, std::size_t> elements_;  // by gauge: its element count, until it is unloaded
  std::vector<Held> held_;
  Simulator* simulator_ = nullptr;  // the panel's, known from the first call
  bool tracing_ = true;
  // What the runner's copy of the simulator holds, to send only what changed.
  std::map<std::uint32_t, double> sent_variables_;
  std::map<std::string, std::int32_t> sent_named_;
  std::vector<std::uint8_t> pressed_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> shown_;  // by gauge: its elements' last visibility, 0 or 1
  // A reply's numbers of one call, handed to its host together; with a memo of each number's
  // text by gauge, element and event, for a host that asks for the text.
  std::vector<NumberRow> numbers_;
  const Held* numbers_of_ = nullptr;
  std::size_t number_elements_ = 0;  // of the gauge of numbers_of_
  std::map<std::uint32_t, std::vector<NumberText>> number_texts_;
};

// Opens each module of a panel: out of process in the panel's one runner, or here.
ModuleOpenerFactory runner_opener(const std::string& runner);

}  // namespace panelsim::runner
