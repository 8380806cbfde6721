/*
 * Keeps two copies of the panel's variables in step, the Simulator here and the runner's, while
 * the gauges run in the runner. A step flushes what waits, then exchange gathers the differences
 * from sent_variables_ and sent_named_, and send passes them on and takes the reply's rows, key
 * events, values and states in here. When the group is alone, tick only counts updates in run_,
 * and flush later sends them as one Sync. Any step that sends its own request must therefore flush
 * first, or the runner would carry out the steps in the wrong order. The first add creates the
 * client, so it has to come before any step that sends.
 */
#include "runner_gauges.h"

#include <cstring>

#include "element_kinds.h"
#include "module_error.h"

namespace panelsim::runner {
namespace {

using namespace gauge;

// Reads width and height from bytes 4 and 8, where a BITMAPINFOHEADER has them; memcpy, as the
// bytes need not be aligned. A top-down bitmap has a negative height, so 300 and -200 give {300,
// 200}. A resource too short to hold both gives {0, 0}.
std::pair<int, int> bitmap_size(const std::vector<std::uint8_t>& resource) {
  if (resource.size() < 12) return {0, 0};
  std::int32_t width, height;
  std::memcpy(&width, resource.data() + 4, 4);
  std::memcpy(&height, resource.data() + 8, 4);
  return {width, height < 0 ? -height : height};
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Sync doing(Action action) {
  Sync s;
  s.action = action;
  return s;
}

}  // namespace

MirroredGauge::MirroredGauge(std::string name, PixelPoint at, Loaded loaded)
    : name_(std::move(name)), gauge_name_(loaded.gauge_name), at_(at) {
  for (BitmapResource& b : loaded.bitmaps) bitmaps_[b.id] = std::move(b.data);
  elements_ = std::move(loaded.elements);
  // With 3 elements, parents 0 to 2 pass and 3 is refused; a negative parent is let through as it
  // is. Once is enough, since elements_ does not change after construction.
  for (const ElementDescription& e : elements_) {
    if (e.parent >= 0 && static_cast<std::size_t>(e.parent) >= elements_.size())
      throw ModuleError(name_, "the runner describes an element whose parent " + std::to_string(e.parent) +
                                   " is not one of the gauge's " + std::to_string(elements_.size()) + " elements");
  }
  // One state for each element from the start, so that view() has a matching list before the first
  // reply; apply() keeps the two lengths equal.
  states_.resize(elements_.size());
  for (std::size_t i = 0; i < elements_.size(); ++i) states_[i].draw_flags = elements_[i].draw_flags;
  // The gauge is as large as the bitmap of its first element, and stays 0 by 0 when there is no
  // element or no such bitmap.
  if (!elements_.empty()) {
    const auto root = bitmaps_.find(elements_.front().bitmap_id);
    if (root != bitmaps_.end()) std::tie(width_, height_) = bitmap_size(root->second);
  }
}

void MirroredGauge::apply(std::vector<ElementState> states, GaugeBindings bindings) {
  // Checked before anything is replaced, so a reply of the wrong length leaves the old states and
  // bindings standing.
  if (states.size() != states_.size()) {
    throw ModuleError(name_, "the runner's reply holds states of " + std::to_string(states.size()) + " elements, not " +
                                 std::to_string(states_.size()));
  }
  states_ = std::move(states);
  bindings_ = std::move(bindings);
  // Whatever name the runner gave is replaced by the one this gauge has on the panel.
  bindings_.gauge = name_;
}

GaugeView MirroredGauge::view(double brightness) const {
  // The lookup in the view keeps this pointer, and the spans it returns point into bitmaps_. A
  // view must not be used after its gauge is gone, nor after another add, which may move the
  // gauges within their vector.
  const auto* bitmaps = &bitmaps_;
  return GaugeView{name_,
                   gauge_name_,
                   at_,
                   width_,
                   height_,
                   GaugeFrame{elements_, states_,
                              [bitmaps](std::int32_t id) -> std::span<const std::uint8_t> {
                                const auto it = bitmaps->find(id);
                                if (it == bitmaps->end()) return {};
                                return {it->second.data(), it->second.size()};
                              },
                              brightness}};
}

bool RunnerGauges::holds(const std::string& name) const {
  for (const MirroredGauge& g : gauges_) {
    if (g.name() == name) return true;
  }
  return false;
}

void RunnerGauges::add(const std::string& name, const std::string& path, PixelPoint at) {
  // One runner serves the whole group: it is started for the first gauge, whose path names it in
  // errors, and reused for the others.
  if (!client_) client_ = std::make_unique<RunnerClient>(runner_, path);
  gauges_.emplace_back(name, at, client_->load(name, path));
  states_current_ = false;
}

// The sent maps are empty at first, so the first Sync carries every variable; later ones carry
// only new or changed values.
RunnerGauges::Changes RunnerGauges::changes_since_sent(const Simulator& simulator) const {
  Changes changes;
  for (const auto& [token, value] : simulator.variables()) {
    const auto sent = sent_variables_.find(token);
    // Compared as bits: a NaN the scenario set is sent once, and -0 apart from 0.
    if (sent == sent_variables_.end() || !same_bits(sent->second, value)) changes.variables.push_back({token, value});
  }
  for (const auto& [name, value] : simulator.named_variables()) {
    const auto sent = sent_named_.find(name);
    if (sent == sent_named_.end() || sent->second != value) changes.named.push_back({name, value});
  }
  return changes;
}

void RunnerGauges::mark_sent(const Changes& changes) {
  for (const VariableChange& v : changes.variables) sent_variables_[v.token] = v.value;
  for (const NamedChange& n : changes.named) sent_named_[n.name] = n.value;
}

void RunnerGauges::exchange(Sync request, Simulator& simulator, Trace& trace, long update) {
  Changes now = changes_since_sent(simulator);
  // Marked while `now` still holds the values; the moves below empty it.
  mark_sent(now);
  request.variables = std::move(now.variables);
  request.named = std::move(now.named);
  request.failures = std::move(pending_failures_);
  pending_failures_.clear();
  send(std::move(request), simulator, trace, update, {});
}

void RunnerGauges::send(Sync request, Simulator& simulator, Trace& trace, long update, const Changes& later) {
  Synced reply = client_->sync(request);
  // A row's update counts from the start of the Sync: in a run that began at update 100, a row
  // with 3 is traced as 103. Its gauge is an index into gauges_, and one out of range gets an
  // empty name.
  for (RowEntry& row : reply.rows) {
    const std::string& gauge = row.gauge < gauges_.size() ? gauges_[row.gauge].name() : std::string();
    trace.add({update + static_cast<long>(row.update), gauge, row.element, std::move(row.event), std::move(row.value),
               std::move(row.detail)});
  }
  // The runner has carried out the key events on its copy of the variables as the simulator
  // here does; values set here after the updates they came from (`later`) stay, to be sent.
  const std::map<std::uint32_t, double> before = simulator.variables();
  for (const KeyEntry& key : reply.keys) simulator.key_event(key.id, key.parameter);
  // What the key events changed here has changed in the runner too, so it is marked as sent and
  // not sent back. Values they left alone are skipped: one set here during a run, say 7 where 5
  // was sent, still differs from sent_variables_ and goes with the next Sync.
  for (const auto& [token, value] : simulator.variables()) {
    const auto old = before.find(token);
    if (old != before.end() && same_bits(old->second, value)) continue;
    sent_variables_[token] = value;
  }
  // Put back last, since the key events and the reply's named values may have overwritten what was
  // set here afterwards. The sent maps are left alone, so the next Sync carries these values.
  for (const VariableChange& v : later.variables) simulator.set_variable(v.token, v.value);
  for (const NamedChange& n : reply.named) {
    sent_named_[n.name] = n.value;
    simulator.set_named(n.name, n.value);
  }
  for (const NamedChange& n : later.named) simulator.set_named(n.name, n.value);

  if (request.want_states) {
    if (reply.states.size() != gauges_.size()) {
      throw ModuleError(gauges_.front().name(), "the runner's reply holds states of " +
                                                    std::to_string(reply.states.size()) + " gauges, not " +
                                                    std::to_string(gauges_.size()));
    }
    if (reply.bindings.size() != gauges_.size()) {
      throw ModuleError(gauges_.front().name(), "the runner's reply holds bindings of " +
                                                    std::to_string(reply.bindings.size()) + " gauges, not " +
                                                    std::to_string(gauges_.size()));
    }
    for (std::size_t i = 0; i < gauges_.size(); ++i)
      gauges_[i].apply(std::move(reply.states[i]), std::move(reply.bindings[i]));
    states_current_ = true;
  } else if (request.action != Action::None) {
    // The action may have changed the gauges, and this reply brought no states.
    states_current_ = false;
  }
}

void RunnerGauges::flush() {
  if (run_.updates == 0) return;
  Sync request = doing(Action::Update);
  request.updates = static_cast<std::uint32_t>(run_.updates);
  request.variables = std::move(run_.before.variables);
  request.named = std::move(run_.before.named);
  request.failures = std::move(run_.failures);
  const long first = run_.first_update;
  // Emptied before the send, so that a run whose send throws is not sent a second time.
  run_ = {};
  // run_.before was marked as sent when the run began, so the differences found now are exactly
  // what was set here after its first update.
  send(std::move(request), *run_simulator_, *run_trace_, first, changes_since_sent(*run_simulator_));
}

void RunnerGauges::start(Simulator& simulator, Trace& trace, long update) {
  flush();
  exchange(doing(Action::Start), simulator, trace, update);
}

void RunnerGauges::set_alone(bool alone) {
  if (!alone) flush();  // the updates waiting come before any of the gauges that join
  alone_ = alone;
}

void RunnerGauges::tick(Simulator& simulator, Trace& trace, long update) {
  if (!alone_) {
    flush();
    exchange(doing(Action::Update), simulator, trace, update);
    return;
  }
  // Alone on the panel, a run of updates with nothing set here between them goes as one.
  if (run_.updates > 0 && (!pending_failures_.empty() || !changes_since_sent(simulator).empty())) flush();
  if (run_.updates == 0) {
    // Kept until the flush, which may come from a call that has no simulator or trace of its own,
    // such as set_alone; both must live that long. Rows are numbered from first_update, so
    // `update` has to grow by one with each tick.
    run_simulator_ = &simulator;
    run_trace_ = &trace;
    run_.first_update = update;
    run_.before = changes_since_sent(simulator);
    mark_sent(run_.before);
    run_.failures = std::move(pending_failures_);
    pending_failures_.clear();
  }
  states_current_ = false;
  if (++run_.updates == MaxRun) flush();
}

void RunnerGauges::press(Simulator& simulator, Trace& trace, long update, const std::string& gauge, int x, int y) {
  flush();
  Sync request = doing(Action::Press);
  request.press_gauge = gauge;
  request.press_x = x;
  request.press_y = y;
  exchange(std::move(request), simulator, trace, update);
}

void RunnerGauges::release(Simulator& simulator, Trace& trace, long update) {
  flush();
  exchange(doing(Action::Release), simulator, trace, update);
}

void RunnerGauges::stop(Simulator& simulator, Trace& trace, long update) {
  // Updates may still be waiting here at the end; their rows and key events have to come in before
  // those of the stop.
  flush();
  exchange(doing(Action::Stop), simulator, trace, update);
}

void RunnerGauges::set_failure(std::uint32_t code, bool active) {
  // Nothing is sent yet: the failure goes with the next Sync, in the order of the calls, and the
  // next tick ends a waiting run because of it.
  pending_failures_.push_back({code, active});
  states_current_ = false;
}

std::vector<GaugeView> RunnerGauges::views(Simulator& simulator, Trace& trace, long update, double brightness) {
  flush();
  // Action::None runs no update but still carries pending changes and failures. A second call with
  // no step or failure in between is answered from the mirror, without a Sync.
  if (!states_current_) {
    Sync request = doing(Action::None);
    request.want_states = true;
    exchange(std::move(request), simulator, trace, update);
  }
  std::vector<GaugeView> list;
  for (const MirroredGauge& g : gauges_) list.push_back(g.view(brightness));
  return list;
}

// Asks the runner nothing: these are the bindings of the last reply that carried states, so views
// has to come first for current ones.
std::vector<GaugeBindings> RunnerGauges::bindings() const {
  std::vector<GaugeBindings> list;
  for (const MirroredGauge& g : gauges_) list.push_back(g.bindings());
  return list;
}

RemoteGaugesFactory runner_factory(const std::string& runner) {
  // The path is captured by value, as the factory may outlive the argument. Making the group
  // starts no process; its first add does.
  return [runner]() -> std::unique_ptr<RemoteGauges> { return std::make_unique<RunnerGauges>(runner); };
}

}  // namespace panelsim::runner
