/*
 * Holds the calls of a panel's gauges, sends them to the runner in batches and plays each reply
 * back into the simulator and the calls' hosts. deliver sends a batch: it diffs the simulator
 * against what the runner was last told, walks the reports in order while setting the held
 * variable changes between them, then takes named variables, press results and gauge states.
 * Report indices and numbers_of_ refer to the batch being delivered, so that batch must stay put
 * until the reply is taken. Nothing is sent before the first load has made the client.
 */
#include "runner/runner_session.h"

#include <cstring>

#include "core/module_error.h"
#include "core/trace.h"
#include "runner/runner_module.h"

namespace panelsim::runner {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Value, direction and image: the events of a NumberRow.
constexpr std::size_t NumberEvents = 3;

}  // namespace

Loaded RunnerSession::load(const std::string& path, const std::string& gauge, RunnerModule& module) {
  if (!client_) {
    client_ = std::make_unique<RunnerClient>(runner_, path);
    first_path_ = path;
  }
  deliver();  // what is held goes first: a fault it meets is about its own gauges
  Loaded loaded = client_->load(path, gauge);
  // The pointer is not owned: forget has to run before the module dies, or a later hold or state
  // would reach a dead object.
  modules_[loaded.gauge] = &module;
  elements_[loaded.gauge] = loaded.description.elements.size();
  return loaded;
}

// The module is dropped at once but the unload is only queued, behind calls of the same gauge that
// may still be held.
void RunnerSession::forget(std::uint32_t gauge) {
  modules_.erase(gauge);
  Call unload;
  unload.gauge = gauge;
  unload.action = Action::Unload;
  queue(std::move(unload));
}

void RunnerSession::hold(ModuleHost& host, Call call) {
  simulator_ = &host.simulator();
  tracing_ = host.tracing();
  if (const auto found = modules_.find(call.gauge); found != modules_.end()) found->second->changed();
  // The update number is stored with the call because the host may be many updates further on when
  // the reports arrive.
  held_.push_back({std::move(call), &host, host.update()});
}

void RunnerSession::call(ModuleHost& host, Call call) {
  hold(host, std::move(call));
  if (!host.may_hold() || held_.size() >= MostHeld) deliver();
}

bool RunnerSession::press(ModuleHost& host, Call call) {
  hold(host, std::move(call));
  deliver();
  // pressed_ holds the results of the whole batch. A press is never left waiting, so exactly one
  // is expected, and front() is not reached on an empty list.
  if (pressed_.size() != 1) garbled("answers a click with " + std::to_string(pressed_.size()) + " results");
  return pressed_.front() != 0;
}

bool RunnerSession::hold_change(Call change) {
  // With calls held, setting the variable now would put it in the diff that goes ahead of them,
  // and they would run with a value set after them.
  if (simulator_ == nullptr || held_.empty()) return false;
  held_.push_back({std::move(change), nullptr, 0});
  if (held_.size() >= MostHeld) deliver();
  return true;
}

RunnerSession::Changes RunnerSession::changes_since_sent() const {
  Changes changes;
  if (simulator_ == nullptr) return changes;
  for (const auto& [token, value] : simulator_->variables()) {
    const auto sent = sent_variables_.find(token);
    // Compared as bits: a NaN the scenario set is sent once, and -0 apart from 0.
    if (sent == sent_variables_.end() || !same_bits(sent->second, value)) changes.variables.push_back({token, value});
  }
  for (const auto& [name, value] : simulator_->named_variables()) {
    const auto sent = sent_named_.find(name);
    if (sent == sent_named_.end() || sent->second != value) changes.named.push_back({name, value});
  }
  return changes;
}

void RunnerSession::deliver(bool states) {
  // With `states` a request goes out even when no call is held, since the states are themselves
  // the answer wanted.
  if (!client_ || (held_.empty() && !states)) return;
  Sync request;
  Changes changes = changes_since_sent();
  for (const VariableChange& v : changes.variables) sent_variables_[v.token] = v.value;
  for (const NamedChange& n : changes.named) sent_named_[n.name] = n.value;
  request.variables = std::move(changes.variables);
  request.named = std::move(changes.named);
  request.tracing = tracing_;
  request.want_states = states;
  // Moved to a local that lives through the whole reply: Taking refers to it and numbers_of_
  // points into it, while held_ is free for new calls.
  std::vector<Held> calls = std::move(held_);
  held_.clear();
  request.calls.reserve(calls.size());
  for (const Held& h : calls) request.calls.push_back(h.call);
  // Copied before any report is taken, so that take can tell what this reply changed.
  Taking taking{calls, simulator_ != nullptr ? simulator_->variables() : std::map<std::uint32_t, double>{}};
  numbers_.clear();  // of a reply that was garbled half-way
  numbers_of_ = nullptr;
  // Parts and final reply share one Taking, so next_change carries on from one to the next.
  Synced reply = client_->sync(request, [&](const ReportList& part) { take_reports(part, taking); });
  take_reports(reply.reports, taking);
  take(std::move(reply), taking);
  // Erased only now, because reports of earlier calls in the same batch still look these entries
  // up.
  for (const Held& h : calls) {
    if (h.call.action == Action::Unload) {
      elements_.erase(h.call.gauge);
      shown_.erase(h.call.gauge);
      number_texts_.erase(h.call.gauge);
    }
  }
}

// The reports of one part of the reply, in order; each is read here for the first time.
void RunnerSession::take_reports(const ReportList& reports, Taking& taking) {
  // Reports before a broken one have already reached their hosts when this throws.
  try {
    take_each(reports, taking);
  } catch (const ProtocolError& e) {
    garbled(std::string("is garbled: ") + e.what());
  }
}

void RunnerSession::take_each(const ReportList& reports, Taking& taking) {
  const std::vector<Held>& calls = taking.calls;
  std::size_t& next_change = taking.next_change;
  ReportReader reader(reports);
  ReportView report;
  while (reader.next(report)) {
    // The index comes from another process, so it is checked before use. A null host marks a
    // queued call or a change, which has nobody to report to.
    if (report.call >= calls.size() || calls[report.call].host == nullptr)
      garbled("reports call " + std::to_string(report.call) + ", which was not one to report");
    const Held& h = calls[report.call];
    // Any report that does not continue the run of numbers pushes the run out first, which keeps
    // numbers and other reports in the order they were written.
    if (report.kind != ReportKind::Number || numbers_of_ != &h) hand_over_numbers();
    // With calls Update, Set, Update, the first report of call 2 carries out the Set of call 1,
    // after the key events of call 0 and before those of call 2.
    apply_changes(calls, next_change, report.call);
    if (report.kind == ReportKind::Number) {
      add_number(h, report.number);
      continue;
    }
    switch (report.kind) {
      case ReportKind::Row: {
        const char* event = trace_event(report.event);
        if (event == nullptr)
          garbled(std::string("reports an event \"") + report.event + "\", which the trace does not know");
        h.host->observe({report.element, event, report.value, report.detail, h.update});
        break;
      }
      case ReportKind::Key:
        h.host->key_event(report.id, report.parameter, h.update);
        break;
      case ReportKind::Visibility:
        keep_visibility(h.call.gauge, report);
        h.host->visibility(shown_.at(h.call.gauge), h.update);
        break;
      case ReportKind::SameVisibility: {
        // shown_ outlives a batch, so the visibility repeated here may have come with an earlier
        // Sync.
        const auto last = shown_.find(h.call.gauge);
        if (last == shown_.end())
          garbled("repeats a visibility of gauge " + std::to_string(h.call.gauge) + " it never sent");
        h.host->visibility(last->second, h.update);
        break;
      }
      case ReportKind::Number:
        break;
    }
  }
  hand_over_numbers();
}

// The rest of the reply, once its last reports are taken.
void RunnerSession::take(Synced reply, Taking& taking) {
  // Changes held after the last reporting call had no report to trigger them, so they are carried
  // out here.
  apply_changes(taking.calls, taking.next_change, taking.calls.size());
  const std::map<std::uint32_t, double>& before = taking.before;
  // The key events and the held changes have changed the variables here as they did the runner's copy.
  if (simulator_ != nullptr) {
    for (const auto& [token, value] : simulator_->variables()) {
      const auto old = before.find(token);
      // Marked as sent, so it is not echoed: if a key event turned 10 into 11 on both sides, the
      // next diff leaves the 11 out.
      if (old == before.end() || !same_bits(old->second, value)) sent_variables_[token] = value;
    }
  }
  for (const NamedChange& n : reply.named) {
    sent_named_[n.name] = n.value;
    if (simulator_ != nullptr) simulator_->set_named(n.name, n.value);
  }
  pressed_ = std::move(reply.pressed);
  for (GaugeState& state : reply.states) {
    const auto found = modules_.find(state.gauge);
    if (found == modules_.end()) garbled("holds the state of gauge " + std::to_string(state.gauge) + ", not loaded");
    found->second->take(std::move(state));
  }
}

// The variables set among the calls before `until` (from `next` on), in their order among the
// key events of the calls around them.
void RunnerSession::apply_changes(const std::vector<Held>& calls, std::size_t& next, std::size_t until) {
  // `next` only moves forward, so a change is carried out once however many reports follow it.
  for (; next < until; ++next) {
    const Call& c = calls[next].call;
    if (c.action == Action::Set) simulator_->set_variable(c.variable.token, c.variable.value);
    if (c.action == Action::SetNamed) simulator_->set_named(c.named.name, c.named.value);
  }
}

void RunnerSession::keep_visibility(std::uint32_t gauge, const ReportView& report) {
  if (const auto found = elements_.find(gauge); found != elements_.end()) {
    const std::size_t elements = found->second;
    if (report.elements != elements) {
      garbled("holds the visibility of " + std::to_string(report.elements) + " elements of gauge " +
              std::to_string(gauge) + ", which has " + std::to_string(elements));
    }
  }
  std::vector<std::uint8_t>& shown = shown_[gauge];
  shown.resize(report.elements);
  for (std::uint32_t i = 0; i < report.elements; ++i) shown[i] = report.shown_at(i) ? 1 : 0;
}

// Numbers of one call in a row are handed over together, as the twin hands over an update's.
void RunnerSession::add_number(const Held& h, const NumberRow& row) {
  if (numbers_of_ == nullptr) {
    numbers_of_ = &h;
    const auto found = elements_.find(h.call.gauge);
    number_elements_ = found != elements_.end() ? found->second : 0;
  }
  // This check keeps the index computed in hand_over_numbers inside its table. A gauge without an
  // entry in elements_ counts as having 0 elements, so its numbers are refused.
  if (row.element < 0 || static_cast<std::size_t>(row.element) >= number_elements_) {
    garbled("holds a number of element " + std::to_string(row.element) + " of gauge " + std::to_string(h.call.gauge) +
            ", which has " + std::to_string(number_elements_));
  }
  numbers_.push_back(row);
}

void RunnerSession::hand_over_numbers() {
  if (numbers_of_ == nullptr) return;
  const Held& h = *numbers_of_;
  numbers_of_ = nullptr;
  std::vector<NumberText>& texts = number_texts_[h.call.gauge];
  // Each element has three slots, so element 2 owns 6 to 8. The table grows before pointers into
  // it are taken, as growing later would move the slots.
  if (texts.size() < number_elements_ * NumberEvents) texts.resize(number_elements_ * NumberEvents);
  for (NumberRow& r : numbers_)
    r.text = &texts[static_cast<std::size_t>(r.element) * NumberEvents + static_cast<std::size_t>(r.event)];
  h.host->observe_numbers(numbers_, h.update);
  numbers_.clear();
}

void RunnerSession::garbled(const std::string& what) const {
  throw ModuleError(first_path_, "the runner's reply " + what);
}

ModuleOpenerFactory runner_opener(const std::string& runner) {
  return [runner]() -> ModuleOpener {
    // One session per panel, shared by the opener and its RunnerModules. It starts no process by
    // itself, so a panel whose modules all open here never has a runner.
    auto session = std::make_shared<RunnerSession>(runner);
    return [session](const std::string& path, const std::string& gauge) -> std::unique_ptr<GaugeModule> {
      if (!runs_out_of_process(path)) return open_gauge_module(path, gauge);
      return std::make_unique<RunnerModule>(session, path, gauge);
    };
  };
}

}  // namespace panelsim::runner
