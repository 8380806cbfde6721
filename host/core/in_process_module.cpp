#include "in_process_module.h"

#include <cmath>
#include <cstring>

#include "bitmap_header.h"
#include "element_description.h"
#include "element_kinds.h"
#include "guarded_call.h"
#include "host_vocabulary.h"
#include "module_error.h"
#include "trace.h"

namespace panelsim {
namespace {

using namespace gauge;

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

// The host a public operation reports to, for as long as it runs.
class Reporting {
 public:
  Reporting(ModuleHost*& slot, ModuleHost& host) : slot_(slot) { slot_ = &host; }
  ~Reporting() { slot_ = nullptr; }
  Reporting(const Reporting&) = delete;
  Reporting& operator=(const Reporting&) = delete;

 private:
  ModuleHost*& slot_;
};

}  // namespace

std::pair<int, int> bitmap_size(std::span<const std::uint8_t> resource) {
  try {
    const BitmapLayout layout = read_bitmap_layout(resource);
    return {layout.width, layout.height};
  } catch (const BitmapError&) {
    return {0, 0};
  }
}

InProcessModule::InProcessModule(const std::string& path) : module_(std::make_unique<LoadedModule>(path)) {
  layout_ = check_module(*module_);
  runtime_.resize(layout_.elements.size());
  for (std::size_t i = 0; i < runtime_.size(); ++i) runtime_[i].record = *element_record(*layout_.elements[i].element);
  states_.resize(layout_.elements.size());
  description_.path = module_->path();
  description_.module_key = std::to_string(reinterpret_cast<std::uintptr_t>(module_->linkage()));
  description_.name = header().name;
  description_.version = header().version;
  description_.default_size = header().default_size;
  std::tie(description_.width, description_.height) = bitmap_size(module_->bitmap(root()->bitmap_id));
  for (const ElementInfo& info : layout_.elements) {
    description_.elements.push_back(describe_element(*info.element, info.parent, info.depth));
  }
  read_states();
}

InProcessModule::~InProcessModule() = default;

template <typename Call>
void InProcessModule::call_into(const char* routine, Call call) {
  if (faulted_) return;
  {
    ServiceCall routed(*this);
    guard_routine([&] { return routine; }, call);
  }
  if (fault_) {
    const std::string what = *fault_;
    fault_.reset();
    throw ModuleError(module_->path(), what);
  }
}

template <typename Name, typename Call>
bool InProcessModule::guard_routine(Name routine, Call call) {
  const std::optional<RoutineFault> raised = guarded(call);
  if (!raised) return true;
  // The module's state is unknown from here on: none of its routines runs again.
  faulted_ = true;
  std::string where = describe(*raised);
  const ModuleImage& image = module_->image();
  if (image.holds(reinterpret_cast<const void*>(raised->address), 1, Access::Execute)) {
    where += " (module offset " + format_hex(static_cast<std::uint32_t>(raised->address - image.base())) + ")";
  }
  fault("the " + std::string(routine()) + " routine faulted: " + where);
  return false;
}

void InProcessModule::fault(const std::string& what) {
  if (!fault_) fault_ = what;
}

void InProcessModule::observe(int element, const char* event, std::string value, std::string detail) {
  host_->observe({element, event, std::move(value), std::move(detail)});
}

void InProcessModule::read_states() {
  for (int i = 0; i < element_count(); ++i) read_record_state(element(i), states_[static_cast<std::size_t>(i)]);
}

void InProcessModule::start(ModuleHost& host) {
  Reporting reporting(host_, host);
  module_->import_table()->entries[0].services = host_services_table();
  call_into("install", [&] { header().install(0); });
  call_into("initialize", [&] { header().initialize(); });
  read_states();
}

void InProcessModule::update(ModuleHost& host) {
  Reporting reporting(host_, host);
  call_into("update", [&] { header().update(); });
  if (host.tracing()) {
    for (int i = 0; i < element_count(); ++i) {
      const bool visible = (element(i).draw_flags & DrawHidden) == 0 && !states_[static_cast<std::size_t>(i)].blanked;
      observe(i, "visible", visible ? "1" : "0");
    }
  }
  call_into("generate", [&] { header().generate(0); });
  call_into("draw", [&] { header().draw(); });
  read_states();
}

void InProcessModule::stop(ModuleHost& host) {
  Reporting reporting(host_, host);
  held_.reset();
  call_into("kill", [&] { header().kill(); });
  read_states();
}

bool InProcessModule::press(ModuleHost& host, int x, int y) {
  Reporting reporting(host_, host);
  held_.reset();
  for (MouseList& list : mouse_lists_) {
    if (!list.registered) continue;
    // The list is the module's writable data: checked again, as it is now.
    if (auto why = check_mouse_list(module_->image(), list.entries, &list.count)) {
      throw ModuleError(module_->path(), "a registered mouse list changed: " + *why);
    }
    for (int i = 0; i < list.count; ++i) {
      MouseRect& e = list.entries[i];
      if (e.entry_kind != MouseArea || (e.event_mask & MouseClick) == 0 || !inside(e.area, x, y)) continue;
      held_ = Held{&e, i + 1};
      click(false);
      read_states();
      return true;
    }
  }
  return false;
}

void InProcessModule::repeat(ModuleHost& host) {
  if (!held_ || (held_->entry->event_mask & MouseRepeat) == 0) return;
  Reporting reporting(host_, host);
  click(true);
  read_states();
}

void InProcessModule::click(bool repeat) {
  const Held held = *held_;
  ClickRoutine routine = held.entry->click_routine;
  if (routine == nullptr) return;
  std::uint32_t result = 0;
  const std::string name = "mouse area " + std::to_string(held.number) + " click";
  call_into(name.c_str(), [&] { result = routine(0, held.entry->event_mask); });
  if (faulted_) return;
  observe(-1, "click", std::to_string(result), "area " + std::to_string(held.number) + (repeat ? " repeat" : ""));
}

void InProcessModule::set_failures(const std::set<std::uint32_t>& active) {
  for (int i = 0; i < element_count(); ++i) {
    Runtime& rt = runtime_[static_cast<std::size_t>(i)];
    ElementState& state = states_[static_cast<std::size_t>(i)];
    rt.frozen = state.blanked = false;
    for (const FailureReaction& f : description_.elements[static_cast<std::size_t>(i)].failures) {
      if (active.count(f.failure) == 0) continue;
      if (f.reaction == ReactionFreeze) rt.frozen = true;
      if (f.reaction == ReactionBlank) state.blanked = true;
    }
  }
}

std::vector<BoundVariableInfo> InProcessModule::bound_variables() const {
  std::vector<BoundVariableInfo> out;
  for (const BoundVariable& b : bound_variables_) out.push_back(b.info);
  return out;
}

std::vector<MouseAreaInfo> InProcessModule::mouse_areas() const {
  std::vector<MouseAreaInfo> out;
  for (const MouseList& list : mouse_lists_) {
    for (int i = 0; i < list.count; ++i) {
      const MouseRect& r = list.entries[i];
      if (r.entry_kind == MouseArea) out.push_back({i + 1, r.area, r.cursor, r.event_mask, list.registered});
    }
  }
  return out;
}

InProcessModule::MouseList* InProcessModule::find_list(const MouseRect* entries) {
  for (MouseList& list : mouse_lists_) {
    if (list.entries == entries) return &list;
  }
  return nullptr;
}

bool InProcessModule::is_root(ElementHeader* given, const char* service) {
  if (given == root()) return true;
  fault(std::string(service) + " was given an element that is not the gauge's root");
  return false;
}

bool InProcessModule::is_header(GaugeHeader* given, const char* service) {
  if (given == &header()) return true;
  fault(std::string(service) + " was given a header that is not the gauge's header");
  return false;
}

std::uint32_t InProcessModule::query_gauge(ElementHeader* given) { return is_root(given, "QueryGauge") ? 1 : 0; }

void InProcessModule::install_elements(ElementHeader* given, std::uint32_t) {
  if (!is_root(given, "InstallElements")) return;
  for (int i = 0; i < element_count(); ++i) {
    Runtime& rt = runtime_[static_cast<std::size_t>(i)];
    ElementState& state = states_[static_cast<std::size_t>(i)];
    state.needle_degrees = state.moving_x = state.moving_y = 0;
    rt.has_reading = false;
    std::visit(Overloaded{
                   [&](StaticImageElement* s) {
                     const auto [w, h] = bitmap_size(module_->bitmap(s->header.bitmap_id));
                     rt.image = {s->header.bitmap_id, w, h, {}};
                     s->host_image = &rt.image;
                   },
                   [&](NeedleElement* n) {
                     rt.scale = NeedleScale(n->header.position, n->scale, n->scale_count);
                     state.needle_degrees = rt.scale.direction_for(n->scale[0].value);
                   },
                   [&](StringElement* s) {
                     rt.text.assign(static_cast<std::size_t>(s->max_chars) + 1 + TextGuard, GuardByte);
                     std::memset(rt.text.data(), 0, static_cast<std::size_t>(s->max_chars) + 1);
                     s->text = rt.text.data();
                   },
                   [](IconElement*) {},
                   [](MovingImageElement*) {},
               },
               *element_record(element(i)));
  }
  installed_ = true;
}

void InProcessModule::refresh(ModuleVariable& variable) {
  if (variable.token != 0) variable.value = host_->simulator().value_of(variable.token);
}

void InProcessModule::initialize_elements(ElementHeader* given) {
  if (!is_root(given, "InitializeElements")) return;
  for (int i = 0; i < element_count(); ++i) {
    std::visit(Overloaded{
                   [](StaticImageElement*) {},
                   [&](NeedleElement* n) { refresh(n->source); },
                   [&](StringElement* s) {
                     for (ModuleVariable& v : s->sources) refresh(v);
                   },
                   [&](IconElement* icon) { refresh(icon->source); },
                   [&](MovingImageElement* m) {
                     refresh(m->x_source);
                     refresh(m->y_source);
                   },
               },
               *element_record(element(i)));
  }
}

void InProcessModule::update_elements(ElementHeader* given) {
  if (!is_root(given, "UpdateElements")) return;
  if (!installed_) {
    fault("UpdateElements before InstallElements");
    return;
  }
  tracing_ = host_->tracing();
  for (int i = 0; i < element_count() && !fault_; ++i) update_element(i);
}

void InProcessModule::update_element(int index) {
  Runtime& rt = runtime_[static_cast<std::size_t>(index)];
  if (rt.frozen) return;
  ElementState& state = states_[static_cast<std::size_t>(index)];
  const bool tracing = tracing_;
  std::visit(
      Overloaded{
          [](StaticImageElement*) {},
          [&](NeedleElement* n) {
            refresh(n->source);
            double value = n->source.value.real;
            if (n->value_routine != nullptr &&
                !guard_routine(element_routine(index, "value"), [&] { value = n->value_routine(&n->source); }))
              return;
            if (tracing) observe(index, "value", format_real(value), "needle");
            const double target = rt.scale.direction_for(value);
            state.needle_degrees = rt.has_reading ? turn_toward(state.needle_degrees, target, n->turn_limit) : target;
            rt.has_reading = true;
            if (tracing) observe(index, "direction", format_degrees(normalised_degrees(state.needle_degrees)));
          },
          [&](MovingImageElement* m) {
            refresh(m->x_source);
            refresh(m->y_source);
            if (m->x_value_routine != nullptr) {
              if (!guard_routine(element_routine(index, "x value"),
                                 [&] { state.moving_x = m->x_value_routine(&m->x_source); }))
                return;
              if (tracing) observe(index, "value", format_real(state.moving_x), "moving x");
            } else {
              state.moving_x = m->x_source.value.real;
            }
            state.moving_y = m->y_source.value.real;
            if (m->y_value_routine != nullptr && !guard_routine(element_routine(index, "y value"), [&] {
                  state.moving_y = m->y_value_routine(&m->y_source);
                }))
              return;
            if (tracing) observe(index, "value", format_real(state.moving_y), "moving y");
          },
          [&](StringElement* s) {
            for (ModuleVariable& v : s->sources) refresh(v);
            if (s->text_routine == nullptr) return;
            double result = 0;
            if (!guard_routine(element_routine(index, "text"), [&] { result = s->text_routine(s->sources[0].value); }))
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
            if (tracing) observe(index, "text", format_real(result), rt.text.data());
          },
          [&](IconElement* icon) {
            // Only the host reads an icon's source, as the index of the image shown.
            if (icon->source.token != 0) {
              const VariableValue v = host_->simulator().value_of(icon->source.token);
              icon->source.value.words[0] =
                  is_integer_token(icon->source.token)
                      ? v.words[0]
                      : static_cast<std::uint32_t>(static_cast<std::int32_t>(
                            std::trunc(std::isfinite(v.real) && std::fabs(v.real) < 2e9 ? v.real : 0.0)));
              icon->source.value.words[1] = 0;
            }
            if (tracing) observe(index, "image", std::to_string(icon->source.value.whole));
          },
      },
      rt.record);
}

void InProcessModule::generate_elements(ElementHeader* given, std::uint32_t) { is_root(given, "GenerateElements"); }
void InProcessModule::plot_elements(ElementHeader* given) { is_root(given, "PlotElements"); }

void InProcessModule::kill_elements(ElementHeader* given) {
  if (is_root(given, "KillElements")) installed_ = false;
}

void InProcessModule::install_mouse_rects(MouseRect* list, GaugeHeader* given, void*) {
  if (!is_header(given, "InstallMouseRects")) return;
  int count = 0;
  if (auto why = check_mouse_list(module_->image(), list, &count)) {
    fault("InstallMouseRects: " + *why);
    return;
  }
  if (MouseList* known = find_list(list)) {
    known->count = count;
  } else {
    mouse_lists_.push_back({list, false, count});
  }
}

void InProcessModule::register_mouse_rects(MouseRect* list, GaugeHeader* given) {
  if (!is_header(given, "RegisterMouseRects")) return;
  MouseList* found = find_list(list);
  if (found == nullptr) {
    fault("RegisterMouseRects: the list was never installed");
    return;
  }
  found->registered = true;
}

void InProcessModule::unregister_mouse_rects(MouseRect* list, GaugeHeader* given) {
  if (!is_header(given, "UnregisterMouseRects")) return;
  held_.reset();
  MouseList* found = find_list(list);
  if (found != nullptr) found->registered = false;
}

void InProcessModule::send_key_event(std::uint32_t id, std::uint32_t parameter) { host_->key_event(id, parameter); }

bool InProcessModule::writable_variable(ModuleVariable* variable, const char* service) {
  constexpr std::size_t MostRemembered = 64;  // more than any gauge binds; a list stays quick to scan
  for (const ModuleVariable* known : checked_variables_) {
    if (known == variable) return true;
  }
  if (auto why = check_variable(module_->image(), variable)) {
    fault(std::string(service) + " was given " + *why);
    return false;
  }
  if (checked_variables_.size() < MostRemembered) checked_variables_.push_back(variable);
  return true;
}

void InProcessModule::initialize_variable(ModuleVariable* variable) {
  if (!writable_variable(variable, "InitializeVariable")) return;
  refresh(*variable);
  for (const BoundVariable& b : bound_variables_) {
    if (b.record == variable) return;
  }
  bound_variables_.push_back({variable, {variable->token, {}, true}});
}

void InProcessModule::lookup_variable(ModuleVariable* variable) {
  if (writable_variable(variable, "LookupVariable")) refresh(*variable);
}

void InProcessModule::bind_named_variable(ModuleVariable* variable, const char* name) {
  if (!writable_variable(variable, "BindNamedVariable")) return;
  if (!module_->image().holds_string(name, MaxNameLength)) {
    fault("BindNamedVariable was given a name that is not a string in the module");
    return;
  }
  variable->data = host_->simulator().find_named(name);
  for (const BoundVariable& b : bound_variables_) {
    if (b.record == variable) return;
  }
  bound_variables_.push_back({variable, {0, name, variable->data != nullptr}});
}

}  // namespace panelsim
