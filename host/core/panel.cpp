#include "panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "guarded_call.h"
#include "host_vocabulary.h"
#include "module_error.h"
#include "trace.h"

namespace panelsim {
namespace {

using namespace gauge;

Panel* active_panel = nullptr;

// Bytes after a text buffer that a text routine must leave alone.
constexpr std::size_t TextGuard = 64;
constexpr char GuardByte = 0x5A;

// The name of an element's routine, made only when it is needed for a message.
auto element_routine(int index, const char* routine) {
  return [index, routine] { return "element #" + std::to_string(index) + " " + routine; };
}

bool inside(const PixelBox& box, int x, int y) {
  return x >= box.x && y >= box.y && x - box.x < box.width && y - box.y < box.height;
}

}  // namespace

Panel::Panel(Trace& trace) : trace_(trace) {
  if (active_panel != nullptr) throw std::logic_error("only one panel may be active");
  active_panel = this;
  set_service_handler(this);
  simulator_.set_named(LightVariable, 0);  // the panel's lights switch, off
}

Panel::~Panel() {
  try {
    stop();
  } catch (const ModuleError&) {
    // A fault while killing a gauge at the end is past reporting.
  }
  set_service_handler(nullptr);
  active_panel = nullptr;
}

GaugeInstance& Panel::add_gauge(const std::string& name, const std::string& path, PixelPoint at) {
  if (started_) throw std::logic_error("gauges are added before the panel starts");
  auto gauge = std::make_unique<GaugeInstance>(name, path, at);
  for (const auto& other : gauges_) {
    if (other->module().linkage() == gauge->module().linkage()) {
      throw ModuleError(path, "is already on the panel as gauge " + other->name() + " (one gauge per loaded module)");
    }
  }
  gauges_.push_back(std::move(gauge));
  return *gauges_.back();
}

void Panel::place_gauge(const std::string& name, const std::string& path, PixelPoint at) {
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
    list.push_back({g->name(), g->at(), g->width(), g->height(), g->draw_input(brightness)});
  if (remote_) {
    for (GaugeView& v : remote_->views(simulator_, trace_, ticks_, brightness)) list.push_back(std::move(v));
  }
  return list;
}

GaugeInstance* Panel::find_gauge(const std::string& name) {
  for (auto& g : gauges_) {
    if (g->name() == name) return g.get();
  }
  return nullptr;
}

void Panel::remove_gauge(const std::string& name) {
  for (auto it = gauges_.begin(); it != gauges_.end(); ++it) {
    GaugeInstance& g = **it;
    if (g.name() != name) continue;
    if (held_ && held_->gauge == &g) held_.reset();
    std::unique_ptr<GaugeInstance> gone = std::move(*it);
    gauges_.erase(it);
    if (started_ && gone->installed) call_into(*gone, "kill", [&] { gone->header().kill(); });
    return;
  }
}

GaugeInstance& Panel::insert_gauge(std::size_t index, const std::string& name, const std::string& path, PixelPoint at) {
  auto gauge = std::make_unique<GaugeInstance>(name, path, at);
  for (const auto& other : gauges_) {
    if (other->module().linkage() == gauge->module().linkage() || other->name() == name) {
      throw ModuleError(path, "is already on the panel as gauge " + other->name());
    }
  }
  GaugeInstance& g = **gauges_.insert(gauges_.begin() + static_cast<std::ptrdiff_t>(std::min(index, gauges_.size())),
                                      std::move(gauge));
  if (!started_) return g;
  try {
    g.module().import_table()->entries[0].services = host_services_table();
    call_into(g, "install", [&] { g.header().install(0); });
    call_into(g, "initialize", [&] { g.header().initialize(); });
  } catch (const ModuleError&) {
    // A gauge that faults while starting is not killed: it never ran.
    if (held_ && held_->gauge == &g) held_.reset();
    gauges_.erase(std::find_if(gauges_.begin(), gauges_.end(), [&](const auto& p) { return p.get() == &g; }));
    throw;
  }
  apply_failures(g);
  return g;
}

void Panel::set_failure(std::uint32_t code, bool active) {
  if (active) {
    failures_.insert(code);
  } else {
    failures_.erase(code);
  }
  for (auto& g : gauges_) apply_failures(*g);
  if (remote_) remote_->set_failure(code, active);
}

template <typename Call>
void Panel::call_into(GaugeInstance& gauge, const char* routine, Call call) {
  if (gauge.faulted) return;
  GaugeInstance* outer = current_;
  current_ = &gauge;
  guard_routine(
      gauge, [&] { return routine; }, call);
  current_ = outer;
  if (fault_ && outer == nullptr) {
    const std::string what = *fault_;
    fault_.reset();
    throw ModuleError(gauge.module().path(), what);
  }
}

void Panel::fault(const std::string& what) {
  if (!fault_) fault_ = what;
}

template <typename Name, typename Call>
bool Panel::guard_routine(GaugeInstance& gauge, Name routine, Call call) {
  const std::optional<RoutineFault> raised = guarded(call);
  if (!raised) return true;
  // The module's state is unknown from here on: none of its routines runs again.
  gauge.faulted = true;
  std::string where = describe(*raised);
  const ModuleImage& image = gauge.module().image();
  if (image.holds(reinterpret_cast<const void*>(raised->address), 1, Access::Execute)) {
    where += " (module offset " + format_hex(static_cast<std::uint32_t>(raised->address - image.base())) + ")";
  }
  fault("the " + std::string(routine()) + " routine faulted: " + where);
  return false;
}

const char* Panel::calling_module() const {
  return current_ != nullptr ? current_->module().path().c_str() : "a module";
}

void Panel::start() {
  if (started_) return;
  started_ = true;
  for (auto& g : gauges_) {
    g->module().import_table()->entries[0].services = host_services_table();
    GaugeHeader& header = g->header();
    call_into(*g, "install", [&] { header.install(0); });
    call_into(*g, "initialize", [&] { header.initialize(); });
  }
  if (remote_) remote_->start(simulator_, trace_, ticks_);
}

void Panel::stop() {
  if (!started_) return;
  started_ = false;
  held_.reset();
  for (auto& g : gauges_) {
    GaugeHeader& header = g->header();
    call_into(*g, "kill", [&] { header.kill(); });
  }
  if (remote_) remote_->stop(simulator_, trace_, ticks_);
}

void Panel::tick() {
  if (!started_) start();
  ++ticks_;
  if (held_ && (held_->entry->event_mask & MouseRepeat) != 0) click(*held_, true);
  for (auto& g : gauges_) {
    GaugeHeader& header = g->header();
    call_into(*g, "update", [&] { header.update(); });
    for (std::size_t i = 0; i < g->element_count(); ++i) {
      trace_row(*g, static_cast<int>(i), "visible", g->visible(static_cast<int>(i)) ? "1" : "0");
    }
    call_into(*g, "generate", [&] { header.generate(0); });
    call_into(*g, "draw", [&] { header.draw(); });
  }
  if (remote_) remote_->tick(simulator_, trace_, ticks_);
}

void Panel::apply_failures(GaugeInstance& gauge) {
  for (std::size_t i = 0; i < gauge.element_count(); ++i) {
    ElementRuntime& rt = gauge.runtime(static_cast<int>(i));
    rt.frozen = rt.blanked = false;
    // Only as far as the checks found the list: the module may have changed it since.
    const ElementInfo& info = gauge.layout().elements[i];
    for (int k = 0; k < info.failure_count; ++k) {
      const FailureRecord& f = info.element->failures[k];
      if (!failure_active(f.failure)) continue;
      if (f.reaction == ReactionFreeze) rt.frozen = true;
      if (f.reaction == ReactionBlank) rt.blanked = true;
    }
  }
}

void Panel::press(const std::string& name, int x, int y) {
  if (!started_) start();
  held_.reset();
  GaugeInstance* gauge = find_gauge(name);
  if (gauge == nullptr && remote_ && remote_->holds(name)) {
    remote_->press(simulator_, trace_, ticks_, name, x, y);
    return;
  }
  if (gauge == nullptr) throw std::invalid_argument("no gauge named " + name);
  for (MouseList& list : gauge->mouse_lists) {
    if (!list.registered) continue;
    // The list is the module's writable data: checked again, as it is now.
    if (auto why = check_mouse_list(gauge->module().image(), list.entries, &list.count)) {
      throw ModuleError(gauge->module().path(), "a registered mouse list changed: " + *why);
    }
    for (int i = 0; i < list.count; ++i) {
      MouseRect& e = list.entries[i];
      if (e.entry_kind != MouseArea || (e.event_mask & MouseClick) == 0 || !inside(e.area, x, y)) continue;
      held_ = Held{gauge, &e, i + 1};
      click(*held_, false);
      return;
    }
  }
  trace_row(*gauge, -1, "miss", "", std::to_string(x) + "," + std::to_string(y));
}

void Panel::release() {
  held_.reset();
  if (remote_) remote_->release(simulator_, trace_, ticks_);
}

void Panel::click(Held& held, bool repeat) {
  ClickRoutine routine = held.entry->click_routine;
  if (routine == nullptr) return;
  std::uint32_t result = 0;
  const std::string name = "mouse area " + std::to_string(held.number) + " click";
  call_into(*held.gauge, name.c_str(), [&] { result = routine(0, held.entry->event_mask); });
  if (held.gauge->faulted) return;
  trace_row(*held.gauge, -1, "click", std::to_string(result),
            "area " + std::to_string(held.number) + (repeat ? " repeat" : ""));
}

void Panel::trace_row(const GaugeInstance& gauge, int element, const char* event, std::string value,
                      std::string detail) {
  trace_.add({ticks_, gauge.name(), element, event, std::move(value), std::move(detail)});
}

GaugeInstance* Panel::gauge_for_root(ElementHeader* root, const char* service) {
  if (current_ == nullptr) return nullptr;
  if (root != current_->root()) {
    fault(std::string(service) + " was given an element that is not the gauge's root");
    return nullptr;
  }
  return current_;
}

GaugeInstance* Panel::gauge_for_header(GaugeHeader* header, const char* service) {
  if (current_ == nullptr) return nullptr;
  if (header != &current_->header()) {
    fault(std::string(service) + " was given a header that is not the gauge's header");
    return nullptr;
  }
  return current_;
}

std::uint32_t Panel::query_gauge(ElementHeader* root) { return gauge_for_root(root, "QueryGauge") != nullptr ? 1 : 0; }

void Panel::install_elements(ElementHeader* root, std::uint32_t) {
  GaugeInstance* g = gauge_for_root(root, "InstallElements");
  if (g == nullptr) return;
  for (std::size_t i = 0; i < g->element_count(); ++i) {
    ElementHeader* e = g->layout().elements[i].element;
    ElementRuntime& rt = g->runtime(static_cast<int>(i));
    rt.draw = {};
    rt.has_reading = false;
    switch (e->kind) {
      case KindStaticImage: {
        const auto [w, h] = bitmap_size(g->module().bitmap(e->bitmap_id));
        rt.image = {e->bitmap_id, w, h, {}};
        reinterpret_cast<StaticImageElement*>(e)->host_image = &rt.image;
        break;
      }
      case KindNeedle: {
        auto* n = reinterpret_cast<NeedleElement*>(e);
        rt.scale = NeedleScale(e->position, n->scale, n->scale_count);
        rt.draw.needle_degrees = rt.scale.direction_for(n->scale[0].value);
        break;
      }
      case KindString: {
        auto* s = reinterpret_cast<StringElement*>(e);
        rt.text.assign(static_cast<std::size_t>(s->max_chars) + 1 + TextGuard, GuardByte);
        std::memset(rt.text.data(), 0, static_cast<std::size_t>(s->max_chars) + 1);
        s->text = rt.text.data();
        break;
      }
      default:
        break;
    }
  }
  g->installed = true;
}

void Panel::refresh(ModuleVariable& variable) {
  if (variable.token != 0) variable.value = simulator_.value_of(variable.token);
}

void Panel::initialize_elements(ElementHeader* root) {
  GaugeInstance* g = gauge_for_root(root, "InitializeElements");
  if (g == nullptr) return;
  for (std::size_t i = 0; i < g->element_count(); ++i) {
    ElementHeader* e = g->layout().elements[i].element;
    switch (e->kind) {
      case KindNeedle:
        refresh(reinterpret_cast<NeedleElement*>(e)->source);
        break;
      case KindIcon:
        refresh(reinterpret_cast<IconElement*>(e)->source);
        break;
      case KindString:
        for (ModuleVariable& v : reinterpret_cast<StringElement*>(e)->sources) refresh(v);
        break;
      case KindMovingImage:
        refresh(reinterpret_cast<MovingImageElement*>(e)->x_source);
        refresh(reinterpret_cast<MovingImageElement*>(e)->y_source);
        break;
      default:
        break;
    }
  }
}

void Panel::update_elements(ElementHeader* root) {
  GaugeInstance* g = gauge_for_root(root, "UpdateElements");
  if (g == nullptr) return;
  if (!g->installed) {
    fault("UpdateElements before InstallElements");
    return;
  }
  for (std::size_t i = 0; i < g->element_count() && !fault_; ++i) update_element(*g, static_cast<int>(i));
}

void Panel::update_element(GaugeInstance& g, int index) {
  ElementRuntime& rt = g.runtime(index);
  if (rt.frozen) return;
  ElementHeader* e = g.layout().elements[static_cast<std::size_t>(index)].element;
  switch (e->kind) {
    case KindNeedle: {
      auto* n = reinterpret_cast<NeedleElement*>(e);
      refresh(n->source);
      double value = n->source.value.real;
      if (n->value_routine != nullptr &&
          !guard_routine(g, element_routine(index, "value"), [&] { value = n->value_routine(&n->source); }))
        return;
      trace_row(g, index, "value", format_real(value), "needle");
      const double target = rt.scale.direction_for(value);
      rt.draw.needle_degrees = rt.has_reading ? turn_toward(rt.draw.needle_degrees, target, n->turn_limit) : target;
      rt.has_reading = true;
      trace_row(g, index, "direction", format_degrees(normalised_degrees(rt.draw.needle_degrees)));
      break;
    }
    case KindMovingImage: {
      auto* m = reinterpret_cast<MovingImageElement*>(e);
      refresh(m->x_source);
      refresh(m->y_source);
      if (m->x_value_routine != nullptr) {
        if (!guard_routine(g, element_routine(index, "x value"),
                           [&] { rt.draw.moving_x = m->x_value_routine(&m->x_source); }))
          return;
        trace_row(g, index, "value", format_real(rt.draw.moving_x), "moving x");
      } else {
        rt.draw.moving_x = m->x_source.value.real;
      }
      rt.draw.moving_y = m->y_source.value.real;
      if (m->y_value_routine != nullptr && !guard_routine(g, element_routine(index, "y value"),
                                                          [&] { rt.draw.moving_y = m->y_value_routine(&m->y_source); }))
        return;
      trace_row(g, index, "value", format_real(rt.draw.moving_y), "moving y");
      break;
    }
    case KindString: {
      auto* s = reinterpret_cast<StringElement*>(e);
      for (ModuleVariable& v : s->sources) refresh(v);
      if (s->text_routine == nullptr) break;
      double result = 0;
      if (!guard_routine(g, element_routine(index, "text"), [&] { result = s->text_routine(s->sources[0].value); }))
        return;
      const std::size_t limit = static_cast<std::size_t>(s->max_chars);
      const bool ended = std::memchr(rt.text.data(), 0, limit + 1) != nullptr;
      bool guard_kept = true;
      for (std::size_t i = limit + 1; i < rt.text.size(); ++i) guard_kept = guard_kept && rt.text[i] == GuardByte;
      if (!ended || !guard_kept) {
        rt.text[limit] = '\0';
        fault("element #" + std::to_string(index) + " (string): text routine wrote more than max_chars " +
              std::to_string(limit) + " characters");
      }
      trace_row(g, index, "text", format_real(result), rt.text.data());
      break;
    }
    case KindIcon: {
      // Only the host reads an icon's source, as the index of the image shown.
      auto* icon = reinterpret_cast<IconElement*>(e);
      if (icon->source.token != 0) {
        const VariableValue v = simulator_.value_of(icon->source.token);
        icon->source.value.words[0] = is_integer_token(icon->source.token)
                                          ? v.words[0]
                                          : static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(
                                                std::isfinite(v.real) && std::fabs(v.real) < 2e9 ? v.real : 0.0)));
        icon->source.value.words[1] = 0;
      }
      trace_row(g, index, "image", std::to_string(icon->source.value.whole));
      break;
    }
    default:
      break;
  }
}

void Panel::generate_elements(ElementHeader* root, std::uint32_t) { gauge_for_root(root, "GenerateElements"); }
void Panel::plot_elements(ElementHeader* root) { gauge_for_root(root, "PlotElements"); }

void Panel::kill_elements(ElementHeader* root) {
  GaugeInstance* g = gauge_for_root(root, "KillElements");
  if (g != nullptr) g->installed = false;
}

void Panel::install_mouse_rects(MouseRect* list, GaugeHeader* header, void*) {
  GaugeInstance* g = gauge_for_header(header, "InstallMouseRects");
  if (g == nullptr) return;
  int count = 0;
  if (auto why = check_mouse_list(g->module().image(), list, &count)) {
    fault("InstallMouseRects: " + *why);
    return;
  }
  if (MouseList* known = g->find_list(list)) {
    known->count = count;
  } else {
    g->mouse_lists.push_back({list, false, count});
  }
}

void Panel::register_mouse_rects(MouseRect* list, GaugeHeader* header) {
  GaugeInstance* g = gauge_for_header(header, "RegisterMouseRects");
  if (g == nullptr) return;
  MouseList* found = g->find_list(list);
  if (found == nullptr) {
    fault("RegisterMouseRects: the list was never installed");
    return;
  }
  found->registered = true;
}

void Panel::unregister_mouse_rects(MouseRect* list, GaugeHeader* header) {
  GaugeInstance* g = gauge_for_header(header, "UnregisterMouseRects");
  if (g == nullptr) return;
  if (held_ && held_->gauge == g) held_.reset();
  MouseList* found = g->find_list(list);
  if (found != nullptr) found->registered = false;
}

void Panel::send_key_event(std::uint32_t id, std::uint32_t parameter) {
  if (current_ != nullptr) trace_row(*current_, -1, "key", std::to_string(parameter), format_hex(id));
  simulator_.key_event(id, parameter);
}

bool Panel::writable_variable(ModuleVariable* variable, const char* service) {
  if (current_ == nullptr) return false;
  if (auto why = check_variable(current_->module().image(), variable)) {
    fault(std::string(service) + " was given " + *why);
    return false;
  }
  return true;
}

void Panel::initialize_variable(ModuleVariable* variable) {
  if (!writable_variable(variable, "InitializeVariable")) return;
  refresh(*variable);
  for (const BoundVariable& b : current_->bound_variables) {
    if (b.record == variable) return;
  }
  current_->bound_variables.push_back({variable, variable->token, {}, true});
}

void Panel::lookup_variable(ModuleVariable* variable) {
  if (writable_variable(variable, "LookupVariable")) refresh(*variable);
}

void Panel::bind_named_variable(ModuleVariable* variable, const char* name) {
  if (!writable_variable(variable, "BindNamedVariable")) return;
  if (!current_->module().image().holds_string(name, MaxNameLength)) {
    fault("BindNamedVariable was given a name that is not a string in the module");
    return;
  }
  variable->data = simulator_.find_named(name);
  for (const BoundVariable& b : current_->bound_variables) {
    if (b.record == variable) return;
  }
  current_->bound_variables.push_back({variable, 0, name, variable->data != nullptr});
}

}  // namespace panelsim
