/*
 * Runs one gauge of a loaded module inside the host's own process and does the host's half of its
 * work. A public operation such as start, update or press opens a Reporting scope, and call_into
 * runs the module's routines under a ServiceCall and a fault guard. Those routines call back into
 * the service methods here, which fill the module's records from the simulator. Services note a
 * problem with fault, and call_into throws it as a ModuleError once the module has been left.
 * start must come before update, since it hands the module its service table.
 */
#include "core/in_process_module.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/bitmap_header.h"
#include "core/element_description.h"
#include "core/element_kinds.h"
#include "core/guarded_call.h"
#include "core/module_error.h"
#include "core/trace.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

using namespace gauge;

// Bytes after a text buffer that a text routine must leave alone.
constexpr std::size_t TextGuard = 64;
constexpr char GuardByte = 0x5A;

// The right and bottom edges lie outside: x = 10 with width 5 covers 10 to 14.
bool inside(const PixelBox& box, int x, int y) {
  return x >= box.x && y >= box.y && x - box.x < box.width && y - box.y < box.height;
}

}  // namespace

// A resource that cannot be read as a bitmap counts as 0 by 0 instead of raising an error.
std::pair<int, int> bitmap_size(std::span<const std::uint8_t> resource) {
  try {
    const BitmapLayout layout = read_bitmap_layout(resource);
    return {layout.width, layout.height};
  } catch (const BitmapError&) {
    return {0, 0};
  }
}

// check_module comes first, as the layouts and all that is sized by them rest on its result.
// runtime_ must keep its size from here on, because module records and trace rows hold pointers
// into it.
InProcessModule::InProcessModule(const std::string& path, const std::string& gauge)
    : module_(std::make_unique<LoadedModule>(path)) {
  const std::vector<GaugeLayout> layouts = check_module(*module_);
  layout_ = gauge_named(layouts, gauge);
  for (const GaugeLayout& l : layouts) description_.module_gauges.push_back(l.header->name);
  runtime_.resize(layout_.elements.size());
  for (std::size_t i = 0; i < runtime_.size(); ++i) {
    runtime_[i].record = *element_record(*layout_.elements[i].element);
    const bool contents =
        std::visit([](auto* r) { return holds_contents<std::remove_pointer_t<decltype(r)>>; }, runtime_[i].record);
    if (contents) with_contents_.push_back(static_cast<int>(i));
  }
  states_.resize(layout_.elements.size());
  shown_.resize(layout_.elements.size());
  // An element adds at most two number rows in an update, such as a needle's value and direction,
  // so 10 elements get room for 20.
  numbers_room_ = 2 * layout_.elements.size();
  numbers_.resize(numbers_room_);
  description_.path = module_->path();
  // Two gauges of one loaded copy share its records, but each header is a gauge of its own.
  description_.module_key = std::to_string(reinterpret_cast<std::uintptr_t>(module_->linkage())) + " " + header().name;
  description_.name = header().name;
  description_.version = header().version;
  description_.default_size = header().default_size;
  std::tie(description_.width, description_.height) = bitmap_size(module_->bitmap(root()->bitmap_id));
  for (const ElementInfo& info : layout_.elements) {
    description_.elements.push_back(describe_element(*info.element, info.parent, info.depth, info.failure_count));
  }
}

InProcessModule::~InProcessModule() = default;

// Joined only when the name is needed as text; a negative number is left out. "mouse area ", 3 and
// " click" give "mouse area 3 click".
std::string InProcessModule::RoutineName::text() const {
  return before + (number >= 0 ? std::to_string(number) : std::string()) + after;
}

// The host a public operation reports to, for as long as it runs.
class InProcessModule::Reporting {
 public:
  Reporting(InProcessModule& module, ModuleHost& host) : module_(module) { module_.report_to(&host); }
  // Runs on exceptions too, so the module keeps no host pointer after the operation. It sets null,
  // not the host before, so these scopes must not nest.
  ~Reporting() { module_.report_to(nullptr); }
  Reporting(const Reporting&) = delete;
  Reporting& operator=(const Reporting&) = delete;

 private:
  InProcessModule& module_;
};

void InProcessModule::report_to(ModuleHost* host) {
  host_ = host;
  tracing_ = host != nullptr && host->tracing();
  // simulator_ is kept when the host goes, so the next operation with the same simulator can reuse
  // its slots. With another one the cached slot pointers are dropped, as they belong to the former
  // simulator.
  if (host == nullptr || &host->simulator() == simulator_) return;
  simulator_ = &host->simulator();
  for (Runtime& rt : runtime_) {
    for (SourceSlot& source : rt.sources) source = {};
  }
  for (CheckedVariable& known : checked_variables_) known.source = {};
  unremembered_ = {};
}

// No object with a destructor may live in the host's frames between the guard and the gauge's
// code: a fault leaves them by a jump.
template <typename Steps>
void InProcessModule::call_into(Steps steps) {
  // After a processor fault this returns quietly: no routine runs and nothing is thrown again.
  if (faulted_) return;
  {
    ServiceCall routed(*this);
    running_ = {};
    running_element_ = -1;
    // faulted runs while running_ and running_element_ still name the routine that was cut short.
    if (const std::optional<RoutineFault> raised = guarded(steps)) faulted(*raised);
  }
  report_numbers();
  if (fault_) {
    const PendingFault fault = *fault_;
    fault_.reset();
    throw ModuleError(module_->path(), fault.what, fault.routine);
  }
}

// False when a service has noted a fault, so the caller skips the routines that follow: a fault
// noted during install keeps initialize from running.
bool InProcessModule::enter(RoutineName name) {
  running_ = name;
  return !fault_;
}

template <typename Call>
auto InProcessModule::run(int element, const char* routine, Call call) {
  running_element_ = element;
  running_element_routine_ = routine;
  const auto result = call();
  // Not reached when the routine faults, as the jump leaves this frame; running_element_ then
  // still names the element for the message.
  running_element_ = -1;
  return result;
}

void InProcessModule::faulted(const RoutineFault& raised) {
  // The module's state is unknown from here on: none of its routines runs again.
  faulted_ = true;
  std::string where = describe(raised);
  const ModuleImage& image = module_->image();
  // An offset is added only for an address in the module's executable part: 0x10001234 with base
  // 0x10000000 gives offset 0x1234. Faults elsewhere, as in a system library, show the address
  // alone.
  if (image.holds(reinterpret_cast<const void*>(raised.address), 1, Access::Execute)) {
    where += " (module offset " + format_hex(static_cast<std::uint32_t>(raised.address - image.base())) + ")";
  }
  fault("the " + running_routine() + " routine faulted: " + where);
}

// An element's own routine says more than the header routine around it, so it is preferred:
// "element #4 value" instead of "update".
std::string InProcessModule::running_routine() const {
  return running_element_ >= 0 ? "element #" + std::to_string(running_element_) + " " + running_element_routine_
                               : running_.text();
}

// Records instead of throwing, because services call it with the module's frames still on the
// stack; call_into throws later. The first fault is kept, as later ones may follow from it.
void InProcessModule::fault(const std::string& what) {
  if (!fault_) fault_ = PendingFault{what, running_routine()};
}

void InProcessModule::observe(int element, const char* event, std::string_view value, std::string_view detail) {
  // Pending rows go out first, so the host gets events in the order they happened.
  report_numbers();
  host_->observe({element, event, value, detail});
}

[[gnu::noinline]] void InProcessModule::hand_over_numbers() {
  // The size is zeroed before the call, so rows are not sent twice should the host throw.
  const std::size_t size = std::exchange(numbers_size_, 0);
  host_->observe_numbers({numbers_.data(), size}, -1);
}

// There is always room for one more: the rows are handed over as soon as they fill it.
inline void InProcessModule::add_number(const NumberRow& row) {
  numbers_[numbers_size_++] = row;
  if (numbers_size_ == numbers_room_) [[unlikely]]
    hand_over_numbers();
}

void InProcessModule::read_states() const {
  const std::size_t count = states_.size();
  for (std::size_t i = 0; i < count; ++i) states_[i].draw_flags = layout_.elements[i].element->draw_flags;
  for (int i : with_contents_)
    read_record_state(runtime_[static_cast<std::size_t>(i)].record, states_[static_cast<std::size_t>(i)]);
  records_read_ = true;
}

void InProcessModule::start(ModuleHost& host) {
  Reporting reporting(*this, host);
  // Must precede install: the module reaches the host's services through this import entry.
  module_->import_table()->entries[0].services = host_services_table();
  call_into([&] {
    if (!enter({"install"})) return;
    header().install(0);
    if (!enter({"initialize"})) return;
    header().initialize();
  });
  // The module may have changed its records, so states read before are out of date.
  records_read_ = false;
}

void InProcessModule::update(ModuleHost& host) {
  Reporting reporting(*this, host);
  call_into([&] {
    if (!enter({"update"})) return;
    header().update();
    if (fault_) return;
    if (tracing_) {
      const ElementInfo* elements = layout_.elements.data();
      const ElementState* states = states_.data();
      std::uint8_t* shown = shown_.data();
      const std::size_t count = shown_.size();  // bytes written through `shown` may alias anything
      for (std::size_t i = 0; i < count; ++i)
        shown[i] = (elements[i].element->draw_flags & DrawHidden) == 0 && !states[i].blanked;
      report_numbers();
      host_->visibility(shown_, -1);
    }
    if (!enter({"generate"})) return;
    header().generate(0);
    if (!enter({"draw"})) return;
    header().draw();
  });
  records_read_ = false;
}

void InProcessModule::stop(ModuleHost& host) {
  Reporting reporting(*this, host);
  held_.reset();
  call_into([&] {
    if (enter({"kill"})) header().kill();
  });
  records_read_ = false;
}

bool InProcessModule::press(ModuleHost& host, int x, int y) {
  Reporting reporting(*this, host);
  // A new press ends the hold of the one before, even if it hits nothing.
  held_.reset();
  for (MouseList& list : mouse_lists_) {
    if (!list.registered) continue;
    // The list is the module's writable data: checked again, as it is now.
    if (auto why = check_mouse_list(module_->image(), list.entries, &list.count)) {
      throw ModuleError(module_->path(), "a registered mouse list changed: " + *why);
    }
    // The first match in list order wins, so where areas overlap the earlier entry takes the
    // click.
    for (int i = 0; i < list.count; ++i) {
      MouseRect& e = list.entries[i];
      if (e.entry_kind != MouseArea || (e.event_mask & MouseClick) == 0 || !inside(e.area, x, y)) continue;
      // Numbers count the list's entries from 1, areas or not, as mouse_areas does: index 2 is
      // area 3. held_ is set before click, which reads it.
      held_ = Held{&e, i + 1};
      click(false);
      records_read_ = false;
      return true;
    }
  }
  return false;
}

void InProcessModule::repeat(ModuleHost& host) {
  if (!held_ || (held_->entry->event_mask & MouseRepeat) == 0) return;
  Reporting reporting(*this, host);
  click(true);
  records_read_ = false;
}

void InProcessModule::click(bool repeat) {
  // A copy, since the routine may call UnregisterMouseRects, which resets held_.
  const Held held = *held_;
  ClickRoutine routine = held.entry->click_routine;
  if (routine == nullptr) return;
  std::uint32_t result = 0;
  call_into([&] {
    if (enter({"mouse area ", held.number, " click"})) result = routine(0, held.entry->event_mask);
  });
  // Reached with faulted_ set only when call_into ran nothing; there is no result to report then.
  if (faulted_) return;
  observe(-1, "click", std::to_string(result), "area " + std::to_string(held.number) + (repeat ? " repeat" : ""));
}

void InProcessModule::set_failures(const std::set<std::uint32_t>& active) {
  for (int i = 0; i < element_count(); ++i) {
    Runtime& rt = runtime_[static_cast<std::size_t>(i)];
    ElementState& state = states_[static_cast<std::size_t>(i)];
    // Both marks are cleared first, so the set given replaces the earlier one. An element may end
    // up both frozen and blanked.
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

// Includes lists that are installed but not registered; numbering starts again at 1 in each list.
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
    // Makes the next update set the needle straight to its target, without the turn limit.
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
                     // With max_chars 10 the buffer has 75 bytes: 11 zeroed ones for text and
                     // terminator, then 64 of GuardByte. The module's pointer is set afterwards,
                     // as assign may move the storage.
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

// The simulator is asked only when the token differs from the cached one. The cache relies on a
// slot keeping its address for as long as the simulator is in use.
const Simulator::Slot& InProcessModule::slot_of(std::uint32_t token, SourceSlot& source) {
  if (token != source.token) source = {token, &simulator_->slot(token)};
  return *source.slot;
}

void InProcessModule::refresh(ModuleVariable& variable, SourceSlot& source) {
  // With token 0 there is no slot to read, and the value already in the record stays.
  if (variable.token != 0) variable.value = Simulator::value_of(slot_of(variable.token, source));
}

// Fills in the sources only: no value routine runs and no needle moves until UpdateElements.
void InProcessModule::initialize_elements(ElementHeader* given) {
  if (!is_root(given, "InitializeElements")) return;
  for (Runtime& rt : runtime_) {
    SourceSlot* sources = rt.sources;
    std::visit(Overloaded{
                   [](StaticImageElement*) {},
                   [&](NeedleElement* n) { refresh(n->source, sources[0]); },
                   [&](StringElement* s) {
                     for (int i = 0; i < 3; ++i) refresh(s->sources[i], sources[i]);
                   },
                   [&](IconElement* icon) { refresh(icon->source, sources[0]); },
                   [&](MovingImageElement* m) {
                     refresh(m->x_source, sources[0]);
                     refresh(m->y_source, sources[1]);
                   },
               },
               rt.record);
  }
}

void InProcessModule::update_elements(ElementHeader* given) {
  if (!is_root(given, "UpdateElements")) return;
  if (!installed_) {
    fault("UpdateElements before InstallElements");
    return;
  }
  const bool tracing = tracing_;
  const int count = element_count();
  for (int i = 0; i < count && !fault_; ++i) {
    Runtime& rt = runtime_[static_cast<std::size_t>(i)];
    // A frozen element is skipped whole: its state stays as it was and its own routine is not
    // called.
    if (rt.frozen) continue;
    const Updating u{i, rt, states_[static_cast<std::size_t>(i)], tracing};
    std::visit([&](auto* record) { update_record(record, u); }, rt.record);
  }
}

// Trace rows of an update, out of the way of the update itself.
[[gnu::noinline]] void InProcessModule::trace_value(int element, double value, const char* detail, int memo) {
  add_number({element, NumberEvent::Value, NumberForm::Real, value, detail,
              &runtime_[static_cast<std::size_t>(element)].traced[memo]});
}
[[gnu::noinline]] void InProcessModule::trace_direction(int element, double degrees) {
  add_number({element, NumberEvent::Direction, NumberForm::Direction, degrees, "",
              &runtime_[static_cast<std::size_t>(element)].traced[1]});
}
[[gnu::noinline]] void InProcessModule::trace_image(int element, std::int32_t image) {
  add_number({element, NumberEvent::Image, NumberForm::Whole, static_cast<double>(image), "",
              &runtime_[static_cast<std::size_t>(element)].traced[0]});
}

// The host's work for one element at every update, by the element's kind; inlined into the
// loop of UpdateElements.
[[gnu::always_inline]] inline void InProcessModule::update_record(StaticImageElement*, const Updating&) {}

// The value comes from the source or, when there is one, from the module's value routine. The
// scale turns it into a direction, which the needle approaches through turn_toward with the
// element's turn limit. The first reading after an install has no earlier reading to turn from, so
// its direction is taken as it is.
[[gnu::always_inline]] inline void InProcessModule::update_record(NeedleElement* n, const Updating& u) {
  refresh(n->source, u.rt.sources[0]);
  double value = n->source.value.real;
  if (n->value_routine != nullptr) value = run(u.index, "value", [&] { return n->value_routine(&n->source); });
  if (u.tracing) trace_value(u.index, value, "needle");
  const double target = u.rt.scale.direction_for(value);
  u.state.needle_degrees = u.rt.has_reading ? turn_toward(u.state.needle_degrees, target, n->turn_limit) : target;
  u.rt.has_reading = true;
  if (u.tracing) trace_direction(u.index, u.state.needle_degrees);
}

// x is traced only when a routine computed it, y in either case.
[[gnu::always_inline]] inline void InProcessModule::update_record(MovingImageElement* m, const Updating& u) {
  refresh(m->x_source, u.rt.sources[0]);
  refresh(m->y_source, u.rt.sources[1]);
  if (m->x_value_routine != nullptr) {
    u.state.moving_x = run(u.index, "x value", [&] { return m->x_value_routine(&m->x_source); });
    if (u.tracing) trace_value(u.index, u.state.moving_x, "moving x", 1);
  } else {
    u.state.moving_x = m->x_source.value.real;
  }
  u.state.moving_y = m->y_source.value.real;
  if (m->y_value_routine != nullptr)
    u.state.moving_y = run(u.index, "y value", [&] { return m->y_value_routine(&m->y_source); });
  if (u.tracing) trace_value(u.index, u.state.moving_y, "moving y");
}

void InProcessModule::update_record(StringElement* s, const Updating& u) {
  std::vector<char>& text = u.rt.text;
  for (int i = 0; i < 3; ++i) refresh(s->sources[i], u.rt.sources[i]);
  if (s->text_routine == nullptr) return;
  const double result = run(u.index, "text", [&] { return s->text_routine(s->sources[0].value); });
  const std::size_t limit = static_cast<std::size_t>(s->max_chars);
  // The terminator must lie within max_chars + 1 bytes. With max_chars 10, a text of 11 characters
  // fills bytes 0 to 10 and puts its terminator in byte 11, so none is found here and a guard byte
  // has changed.
  const bool ended = std::memchr(text.data(), 0, limit + 1) != nullptr;
  bool guard_kept = true;
  for (std::size_t i = limit + 1; i < text.size(); ++i) guard_kept = guard_kept && text[i] == GuardByte;
  if (!ended || !guard_kept) {
    // Keeps the buffer a proper string for the trace below, which still runs after the fault is
    // noted.
    text[limit] = '\0';
    fault("element #" + std::to_string(u.index) + " (string): text routine wrote more than max_chars " +
          std::to_string(limit) + " characters");
  }
  if (u.tracing) observe(u.index, "text", u.rt.traced[0].of(result, NumberForm::Real), text.data());
}

[[gnu::always_inline]] inline void InProcessModule::update_record(IconElement* icon, const Updating& u) {
  // Only the host reads an icon's source, as the index of the image shown.
  if (icon->source.token != 0) {
    const Simulator::Slot& slot = slot_of(icon->source.token, u.rt.sources[0]);
    const VariableValue v = Simulator::value_of(slot);
    // An integer slot's word is copied as it is. A real is truncated toward zero, 2.9 to 2 and
    // -2.9 to -2; one that is not finite or reaches 2e9 in size becomes 0, since converting a
    // value outside the range of int32 is undefined.
    icon->source.value.words[0] = slot.integer ? v.words[0]
                                               : static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(
                                                     std::isfinite(v.real) && std::fabs(v.real) < 2e9 ? v.real : 0.0)));
    // InitializeElements may have left half of a real number in this word.
    icon->source.value.words[1] = 0;
  }
  if (u.tracing) trace_image(u.index, icon->source.value.whole);
}

void InProcessModule::generate_elements(ElementHeader* given, std::uint32_t) { is_root(given, "GenerateElements"); }
void InProcessModule::plot_elements(ElementHeader* given) { is_root(given, "PlotElements"); }

void InProcessModule::kill_elements(ElementHeader* given) {
  // UpdateElements faults from now on until the elements are installed again.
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
    // A list installed again keeps its registration; only the count is renewed.
    known->count = count;
  } else {
    // Starts unregistered, so press passes over it until RegisterMouseRects.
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
  // Drops the hold whichever list it came from, so repeat does not click an area of a withdrawn
  // list.
  held_.reset();
  MouseList* found = find_list(list);
  if (found != nullptr) found->registered = false;
}

void InProcessModule::send_key_event(std::uint32_t id, std::uint32_t parameter) {
  report_numbers();
  host_->key_event(id, parameter);
}

// Gives the cache slot of a variable record, or null after noting a fault. A record is checked
// against the module's image the first time; once remembered, it is known by its address alone.
// The pointer is for use at once, as adding a record may move the list.
InProcessModule::SourceSlot* InProcessModule::checked_variable(ModuleVariable* variable, const char* service) {
  constexpr std::size_t MostRemembered = 64;  // more than any gauge binds; a list stays quick to scan
  // A gauge passes its records in the same order at every update: try the one after the last.
  if (next_checked_ < checked_variables_.size() && checked_variables_[next_checked_].record == variable)
    return &checked_variables_[next_checked_++].source;
  for (std::size_t i = 0; i < checked_variables_.size(); ++i) {
    if (checked_variables_[i].record == variable) {
      // Puts the shortcut back in step: after records A, B and C the position is 3, past the end;
      // A is then found by this scan, which sets it to 1, and B and C match directly.
      next_checked_ = i + 1;
      return &checked_variables_[i].source;
    }
  }
  if (auto why = check_variable(module_->image(), variable)) {
    fault(std::string(service) + " was given " + *why);
    return nullptr;
  }
  // Records beyond the limit share one slot and are checked at every call; slot_of looks up again
  // when the token differs from the last.
  if (checked_variables_.size() >= MostRemembered) return &unremembered_;
  checked_variables_.push_back({variable, {}});
  return &checked_variables_.back().source;
}

void InProcessModule::initialize_variable(ModuleVariable* variable) {
  SourceSlot* source = checked_variable(variable, "InitializeVariable");
  if (source == nullptr) return;
  refresh(*variable, *source);
  // Listed once per record, however often it is initialised; the entry keeps the token of the
  // first time.
  for (const BoundVariable& b : bound_variables_) {
    if (b.record == variable) return;
  }
  bound_variables_.push_back({variable, {variable->token, {}, true}});
}

void InProcessModule::lookup_variable(ModuleVariable* variable) {
  if (SourceSlot* source = checked_variable(variable, "LookupVariable")) refresh(*variable, *source);
}

void InProcessModule::bind_named_variable(ModuleVariable* variable, const char* name) {
  // Only the check is wanted: a named variable is reached through its data pointer, not through a
  // token's slot.
  if (checked_variable(variable, "BindNamedVariable") == nullptr) return;
  if (!module_->image().holds_string(name, MaxNameLength)) {
    fault("BindNamedVariable was given a name that is not a string in the module");
    return;
  }
  // Looked up again at every call. A null result is no fault; a new entry below just records that
  // the name was not found, and an existing entry is left as it was.
  variable->data = host_->simulator().find_named(name);
  for (const BoundVariable& b : bound_variables_) {
    if (b.record == variable) return;
  }
  bound_variables_.push_back({variable, {0, name, variable->data != nullptr}});
}

}  // namespace panelsim
