/*
 * Runs gauges in panel order against one simulator and one trace, tick by tick, and routes presses
 * to them. PanelGauge is what a module calls back through: its reports go on to the panel's trace,
 * its key events to the simulator. Gauges whose modules share one hold group may keep their calls
 * back, so regroup follows each change in the set of gauges, and deliver carries the calls out
 * before the panel's simulator is handed out. The held gauge is a plain pointer into that set and
 * is dropped before its gauge is destroyed.
 */
#include "core/panel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

#include "core/gauge_facts.h"
#include "core/module_check.h"
#include "core/module_error.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

// The first load is 1, so GaugeView's default of 0 never names a real one. The counter is atomic,
// so gauges made on different threads still get different numbers.
std::uint64_t next_load() {
  static std::atomic<std::uint64_t> loads{0};
  return ++loads;
}

}  // namespace

// The trace key is looked up with name_, not with the parameter, which has been moved from by
// then. Members are initialised in declared order, so name_ must stay declared ahead of
// trace_key_.
PanelGauge::PanelGauge(Panel& panel, std::string name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at)
    : panel_(panel),
      name_(std::move(name)),
      trace_key_(panel.trace_.gauge_key(name_)),
      module_(std::move(module)),
      at_(at),
      load_(next_load()) {}

// The bitmap lookup keeps a plain pointer to the module, so a frame must not be asked for bitmaps
// once this gauge has left the panel.
GaugeFrame PanelGauge::frame(double brightness) const {
  const GaugeModule* module = module_.get();
  return GaugeFrame{description().elements, module->states(), [module](std::int32_t id) { return module->bitmap(id); },
                    brightness};
}

// Takes the field itself, not Panel::simulator(), which would first deliver the held calls,
// possibly from inside a module's own call.
Simulator& PanelGauge::simulator() { return panel_.simulator_; }
bool PanelGauge::tracing() const { return panel_.trace_.active(); }

void PanelGauge::observe(Observation o) { panel_.trace_row(*this, o.update, o.element, o.event, o.value, o.detail); }
// A negative update stands for the current tick: at tick 12, -1 is recorded under 12, while 9
// stays 9, so a call carried out late can still be reported under its own update.
void PanelGauge::observe_numbers(std::span<const NumberRow> rows, long update) {
  panel_.trace_.numbers(trace_key_, update < 0 ? panel_.ticks_ : update, name_, rows);
}
void PanelGauge::visible(int element, bool shown) {
  panel_.trace_.visible(trace_key_, panel_.ticks_, name_, element, shown);
}
void PanelGauge::visibility(std::span<const std::uint8_t> shown, long update) {
  panel_.trace_.visibility(trace_key_, update < 0 ? panel_.ticks_ : update, name_, shown);
}

// The row's texts are built only while tracing; the event reaches the simulator either way, after
// its row.
void PanelGauge::key_event(std::uint32_t id, std::uint32_t parameter, long update) {
  if (tracing()) panel_.trace_row(*this, update, -1, "key", std::to_string(parameter), key_detail(id));
  panel_.simulator_.key_event(id, parameter);
}

long PanelGauge::update() const { return panel_.ticks_; }
bool PanelGauge::may_hold() const { return panel_.holding_; }

Panel::Panel(Trace& trace) : trace_(trace) {
  simulator_.set_named(gauge::LightVariable, 0);  // the panel's lights switch, off
}

// Destructors are noexcept by default, so a ModuleError leaving stop() here would end the process.
Panel::~Panel() {
  try {
    stop();
  } catch (const ModuleError&) {
    // A fault while killing a gauge at the end is past reporting.
  }
}

std::unique_ptr<GaugeModule> Panel::open(const std::string& path, const std::string& gauge) {
  std::unique_ptr<GaugeModule> module = opener_ ? opener_(path, gauge) : open_gauge_module(path, gauge);
  // A module serves its first gauge for a name it lacks; on a panel that is the caller's mistake.
  const GaugeDescription& d = module->description();
  // An empty name asks for the module's first gauge, so there is nothing to compare.
  if (!gauge.empty() && !same_gauge_name(gauge, d.name))
    throw GaugeNotHeld(path, gauge_not_held(gauge, d.module_gauges), d.module_gauges);
  return module;
}

PanelGauge& Panel::add_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at,
                             const std::string& gauge) {
  // Checked before open(), so that no module is loaded for a call that is refused; the overload
  // below checks again because it can be called directly.
  if (started_) throw std::logic_error("gauges are added before the panel starts");
  return add_gauge(name, open(path, gauge), at);
}

PanelGauge& Panel::add_gauge(const std::string& name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at) {
  if (started_) throw std::logic_error("gauges are added before the panel starts");
  return put(gauges_.size(), name, std::move(module), at);
}

PanelGauge& Panel::put(std::size_t index, const std::string& name, std::unique_ptr<GaugeModule> module,
                       gauge::PixelPoint at) {
  for (const auto& other : gauges_) {
    if (other->description().module_key == module->description().module_key) {
      throw ModuleError(module->description().path,
                        "is already on the panel as gauge " + other->name() +
                            " (one gauge per loaded copy; a gauge placed again runs from a copy of its own when "
                            "named alike each time)");
    }
  }
  deliver();  // what the gauges hold belongs to the panel as it was
  // An index past the end is cut to the end: 5 on a panel of two gauges appends.
  const auto place = gauges_.begin() + static_cast<std::ptrdiff_t>(std::min(index, gauges_.size()));
  PanelGauge& g = **gauges_.insert(place, std::make_unique<PanelGauge>(*this, name, std::move(module), at));
  regroup();
  // Failures switched on before this gauge came are passed to it here.
  g.module().set_failures(failures_);
  return g;
}

// Holding needs every gauge in the same non-null group. Groups A, A, B turn it off for all three,
// and so does an empty panel.
void Panel::regroup() {
  const void* group = gauges_.empty() ? nullptr : gauges_.front()->module().hold_group();
  holding_ = group != nullptr && std::all_of(gauges_.begin(), gauges_.end(),
                                             [&](const auto& g) { return g->module().hold_group() == group; });
}

// All gauges share one group while holding_ is true, so the first one's module can deliver for the
// whole panel.
void Panel::deliver() {
  if (holding_) gauges_.front()->module().deliver();
}

// When the group does not take the value, simulator() delivers the earlier held calls first, so
// this value cannot overtake them.
void Panel::set_variable(std::uint32_t token, double value) {
  if (holding_ && gauges_.front()->module().hold_variable(token, value)) return;
  simulator().set_variable(token, value);
}

void Panel::set_named(const std::string& name, std::int32_t value) {
  if (holding_ && gauges_.front()->module().hold_named(name, value)) return;
  simulator().set_named(name, value);
}

std::vector<GaugeView> Panel::views() {
  std::vector<GaugeView> list;
  for (const auto& g : gauges_)
    list.push_back({g->name(), g->description().name, g->at(), g->width(), g->height(), g->frame(brightness), g->load(),
                    g->description().module_gauges});
  return list;
}

std::vector<GaugeBindings> Panel::bindings() const {
  std::vector<GaugeBindings> list;
  for (const auto& g : gauges_) list.push_back({g->name(), g->module().bound_variables(), g->module().mouse_areas()});
  return list;
}

void Panel::remove_gauge(const std::string& name) {
  for (auto it = gauges_.begin(); it != gauges_.end(); ++it) {
    if ((*it)->name() != name) continue;
    // Done while the module still exists, since drop_hold calls its release; held_ would otherwise
    // point at a destroyed gauge.
    if (held_ == it->get()) drop_hold();
    PanelGauge& gone = **it;
    // Its calls are carried out while it is still on the panel to report them; it leaves the
    // panel all the same when they fault.
    std::exception_ptr fault;
    try {
      if (started_) gone.module().stop(gone);
      deliver();
    } catch (const ModuleError&) {
      fault = std::current_exception();
    }
    // This destroys the gauge and invalidates the iterator, so the loop ends here and does not go
    // on to the next gauge. A name not on the panel falls through without effect.
    gauges_.erase(it);
    regroup();
    if (fault) std::rethrow_exception(fault);
    return;
  }
}

PanelGauge& Panel::insert_gauge(std::size_t index, const std::string& name, const std::string& path,
                                gauge::PixelPoint at, const std::string& gauge) {
  // The name is checked before the module is opened.
  if (find_gauge(name) != nullptr) throw ModuleError(path, "is already on the panel as gauge " + name);
  PanelGauge& g = put(index, name, open(path, gauge), at);
  if (!started_) return g;
  try {
    g.module().start(g);
    deliver();
  } catch (const ModuleError&) {
    // A gauge that faults while starting is not stopped: it never ran.
    if (held_ == &g) drop_hold();
    // Found by address, since put() may have cut the index to the end.
    gauges_.erase(std::find_if(gauges_.begin(), gauges_.end(), [&](const auto& p) { return p.get() == &g; }));
    regroup();
    throw;
  }
  return g;
}

// The pointer outlives additions to the panel, as each gauge has its own allocation, but not the
// gauge's removal.
PanelGauge* Panel::find_gauge(const std::string& name) {
  for (auto& g : gauges_) {
    if (g->name() == name) return g.get();
  }
  return nullptr;
}

// With the order A, B, C, D and B off the panel, D gets 2, for A and C. A name not in the order
// goes after all the survivors listed there.
std::size_t Panel::index_among_survivors(const std::vector<std::string>& order, const std::string& name) {
  std::size_t index = 0;
  for (const std::string& n : order) {
    if (n == name) break;
    if (find_gauge(n) != nullptr) ++index;
  }
  return index;
}

void Panel::set_failure(std::uint32_t code, bool active) {
  if (active) {
    failures_.insert(code);
  } else {
    failures_.erase(code);
  }
  for (auto& g : gauges_) g->module().set_failures(failures_);
}

void Panel::start() {
  if (started_) return;
  // Set before the loop, so after a fault in a gauge's start, stop() still does its work and
  // another start() returns at once.
  started_ = true;
  for (auto& g : gauges_) g->module().start(*g);
}

void Panel::stop() {
  if (!started_) return;
  started_ = false;
  drop_hold();
  for (auto& g : gauges_) g->module().stop(*g);
  // Comes after the gauges' stops, so that calls held while stopping still reach the simulator and
  // the trace before the flush.
  deliver();
  trace_.flush();  // a run's rows are in its trace's stream once its panel stops
}

void Panel::tick() {
  if (!started_) start();
  // Counted first, so the reports of the first tick carry update 1. With a press at tick 10 and a
  // hold delay of 9, ticks 11 to 18 do not repeat and tick 19 does.
  ++ticks_;
  if (held_ != nullptr && ticks_ - pressed_at_ >= hold_delay) held_->module().repeat(*held_);
  for (auto& g : gauges_) g->module().update(*g);
}

void Panel::press(const std::string& name, int x, int y) {
  if (!started_) start();
  // An earlier hold ends even if the new press then misses or names no gauge.
  drop_hold();
  PanelGauge* gauge = find_gauge(name);
  if (gauge == nullptr) throw std::invalid_argument("no gauge named " + name);
  if (gauge->module().press(*gauge, x, y)) {
    held_ = gauge;
    pressed_at_ = ticks_;
  } else if (trace_.active()) {
    trace_row(*gauge, -1, -1, "miss", "", std::to_string(x) + "," + std::to_string(y));
  }
}

// Does nothing when no gauge is held, so callers need not check.
void Panel::drop_hold() {
  if (held_ != nullptr) held_->module().release();
  held_ = nullptr;
}

void Panel::release() { drop_hold(); }

void Panel::trace_row(const PanelGauge& gauge, long update, int element, const char* event, std::string_view value,
                      std::string_view detail) {
  trace_.add(gauge.trace_key_, update < 0 ? ticks_ : update, gauge.name(), element, event, value, detail);
}

}  // namespace panelsim
