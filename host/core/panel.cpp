#include "panel.h"

#include <algorithm>
#include <stdexcept>

#include "host_vocabulary.h"
#include "module_error.h"

namespace panelsim {

PanelGauge::PanelGauge(Panel& panel, std::string name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at)
    : panel_(panel), name_(std::move(name)), module_(std::move(module)), at_(at) {}

GaugeFrame PanelGauge::frame(double brightness) const {
  const GaugeModule* module = module_.get();
  return GaugeFrame{description().elements, module->states(), [module](std::int32_t id) { return module->bitmap(id); },
                    brightness};
}

Simulator& PanelGauge::simulator() { return panel_.simulator_; }
bool PanelGauge::tracing() const { return panel_.trace_.active(); }

void PanelGauge::observe(Observation o) {
  panel_.trace_row(*this, o.element, o.event, std::move(o.value), std::move(o.detail));
}

void PanelGauge::key_event(std::uint32_t id, std::uint32_t parameter) {
  if (tracing()) panel_.trace_row(*this, -1, "key", std::to_string(parameter), key_detail(id));
  panel_.simulator_.key_event(id, parameter);
}

Panel::Panel(Trace& trace) : trace_(trace) {
  simulator_.set_named(gauge::LightVariable, 0);  // the panel's lights switch, off
}

Panel::~Panel() {
  try {
    stop();
  } catch (const ModuleError&) {
    // A fault while killing a gauge at the end is past reporting.
  }
}

PanelGauge& Panel::add_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at) {
  if (started_) throw std::logic_error("gauges are added before the panel starts");
  return add_gauge(name, open_gauge_module(path), at);
}

PanelGauge& Panel::add_gauge(const std::string& name, std::unique_ptr<GaugeModule> module, gauge::PixelPoint at) {
  if (started_) throw std::logic_error("gauges are added before the panel starts");
  for (const auto& other : gauges_) {
    if (other->description().module_key == module->description().module_key) {
      throw ModuleError(module->description().path,
                        "is already on the panel as gauge " + other->name() + " (one gauge per loaded module)");
    }
  }
  gauges_.push_back(std::make_unique<PanelGauge>(*this, name, std::move(module), at));
  gauges_.back()->module().set_failures(failures_);
  return *gauges_.back();
}

void Panel::place_gauge(const std::string& name, const std::string& path, gauge::PixelPoint at) {
  if (!remote_factory_ || !runs_out_of_process(path)) {
    add_gauge(name, path, at);
    return;
  }
  if (started_) throw std::logic_error("gauges are added before the panel starts");
  if (!remote_) remote_ = remote_factory_();
  remote_->add(name, path, at);
}

std::vector<GaugeView> Panel::views() {
  std::vector<GaugeView> list;
  for (const auto& g : gauges_)
    list.push_back({g->name(), g->description().name, g->at(), g->width(), g->height(), g->frame(brightness)});
  if (remote_) {
    for (GaugeView& v : remote_->views(simulator_, trace_, ticks_, brightness)) list.push_back(std::move(v));
  }
  return list;
}

std::vector<GaugeBindings> Panel::bindings() const {
  std::vector<GaugeBindings> list;
  for (const auto& g : gauges_) list.push_back({g->name(), g->module().bound_variables(), g->module().mouse_areas()});
  if (remote_) {
    for (GaugeBindings& b : remote_->bindings()) list.push_back(std::move(b));
  }
  return list;
}

void Panel::remove_gauge(const std::string& name) {
  for (auto it = gauges_.begin(); it != gauges_.end(); ++it) {
    if ((*it)->name() != name) continue;
    if (held_ == it->get()) drop_hold();
    std::unique_ptr<PanelGauge> gone = std::move(*it);
    gauges_.erase(it);
    if (started_) gone->module().stop(*gone);
    return;
  }
}

PanelGauge& Panel::insert_gauge(std::size_t index, const std::string& name, const std::string& path,
                                gauge::PixelPoint at) {
  std::unique_ptr<GaugeModule> module = open_gauge_module(path);
  for (const auto& other : gauges_) {
    if (other->description().module_key == module->description().module_key || other->name() == name) {
      throw ModuleError(path, "is already on the panel as gauge " + other->name());
    }
  }
  const auto place = gauges_.begin() + static_cast<std::ptrdiff_t>(std::min(index, gauges_.size()));
  PanelGauge& g = **gauges_.insert(place, std::make_unique<PanelGauge>(*this, name, std::move(module), at));
  g.module().set_failures(failures_);
  if (!started_) return g;
  if (remote_) remote_->set_alone(false);
  try {
    g.module().start(g);
  } catch (const ModuleError&) {
    // A gauge that faults while starting is not stopped: it never ran.
    if (held_ == &g) drop_hold();
    gauges_.erase(std::find_if(gauges_.begin(), gauges_.end(), [&](const auto& p) { return p.get() == &g; }));
    throw;
  }
  return g;
}

PanelGauge* Panel::find_gauge(const std::string& name) {
  for (auto& g : gauges_) {
    if (g->name() == name) return g.get();
  }
  return nullptr;
}

void Panel::set_failure(std::uint32_t code, bool active) {
  if (active) {
    failures_.insert(code);
  } else {
    failures_.erase(code);
  }
  for (auto& g : gauges_) g->module().set_failures(failures_);
  if (remote_) remote_->set_failure(code, active);
}

void Panel::start() {
  if (started_) return;
  started_ = true;
  for (auto& g : gauges_) g->module().start(*g);
  if (remote_) {
    remote_->set_alone(gauges_.empty());
    remote_->start(simulator_, trace_, ticks_);
  }
}

void Panel::stop() {
  if (!started_) return;
  started_ = false;
  drop_hold();
  for (auto& g : gauges_) g->module().stop(*g);
  if (remote_) remote_->stop(simulator_, trace_, ticks_);
}

void Panel::tick() {
  if (!started_) start();
  ++ticks_;
  if (held_ != nullptr) held_->module().repeat(*held_);
  for (auto& g : gauges_) g->module().update(*g);
  if (remote_) remote_->tick(simulator_, trace_, ticks_);
}

void Panel::press(const std::string& name, int x, int y) {
  if (!started_) start();
  drop_hold();
  PanelGauge* gauge = find_gauge(name);
  if (gauge == nullptr && remote_ && remote_->holds(name)) {
    remote_->press(simulator_, trace_, ticks_, name, x, y);
    return;
  }
  if (gauge == nullptr) throw std::invalid_argument("no gauge named " + name);
  if (gauge->module().press(*gauge, x, y)) {
    held_ = gauge;
  } else if (trace_.active()) {
    trace_row(*gauge, -1, "miss", "", std::to_string(x) + "," + std::to_string(y));
  }
}

void Panel::drop_hold() {
  if (held_ != nullptr) held_->module().release();
  held_ = nullptr;
}

void Panel::release() {
  drop_hold();
  if (remote_) remote_->release(simulator_, trace_, ticks_);
}

void Panel::trace_row(const PanelGauge& gauge, int element, const char* event, std::string value, std::string detail) {
  trace_.add({ticks_, gauge.name(), element, event, std::move(value), std::move(detail)});
}

}  // namespace panelsim
