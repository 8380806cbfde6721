/*
 * Acts as the host for a gauge under test: free functions fill a service table, and each logs its
 * arguments before it gives any answer. Since they take no context, they reach their RecordingHost
 * through one file-wide pointer, which the constructor sets and the destructor clears. A test
 * presets the answers, lets the gauge call through the table and then reads the log.
 */
#include "recording_host.h"

#include <cstdio>
#include <stdexcept>

namespace gauge_test {
namespace {

using namespace gauge;

RecordingHost* active = nullptr;

// Throws when the table is used without a live host, where a plain dereference would be undefined.
RecordingHost& host() {
  if (active == nullptr) throw std::logic_error("no recording host is active");
  return *active;
}

void record(Op op, const void* first, std::uintptr_t second = 0, std::uintptr_t third = 0, std::string name = {}) {
  host().calls.push_back({op, first, second, third, std::move(name)});
}

std::uint32_t GAUGE_CALL query_gauge(ElementHeader* root) {
  record(Op::QueryGauge, root);
  return host().query_result;
}
void GAUGE_CALL install_elements(ElementHeader* root, std::uint32_t value) {
  record(Op::InstallElements, root, value);
  // Other kinds of root are left alone, as the cast fits just a static image, whose element header
  // must come first in the record.
  if (root != nullptr && root->kind == KindStaticImage) {
    reinterpret_cast<StaticImageElement*>(root)->host_image = &host().image_record;
  }
}
void GAUGE_CALL initialize_elements(ElementHeader* root) { record(Op::InitializeElements, root); }
void GAUGE_CALL update_elements(ElementHeader* root) {
  record(Op::UpdateElements, root);
  // An empty std::function throws when called, so an unset hook is skipped.
  if (host().on_update_elements) host().on_update_elements(root);
}
void GAUGE_CALL generate_elements(ElementHeader* root, std::uint32_t value) {
  record(Op::GenerateElements, root, value);
}
void GAUGE_CALL plot_elements(ElementHeader* root) { record(Op::PlotElements, root); }
void GAUGE_CALL kill_elements(ElementHeader* root) { record(Op::KillElements, root); }
void GAUGE_CALL install_mouse_rects(MouseRect* list, GaugeHeader* header, void* image) {
  record(Op::InstallMouseRects, list, reinterpret_cast<std::uintptr_t>(header),
         reinterpret_cast<std::uintptr_t>(image));
}
void GAUGE_CALL register_mouse_rects(MouseRect* list, GaugeHeader* header) {
  record(Op::RegisterMouseRects, list, reinterpret_cast<std::uintptr_t>(header));
}
void GAUGE_CALL unregister_mouse_rects(MouseRect* list, GaugeHeader* header) {
  record(Op::UnregisterMouseRects, list, reinterpret_cast<std::uintptr_t>(header));
}
void GAUGE_CALL send_key_event(std::uint32_t id, std::uint32_t parameter) {
  record(Op::SendKeyEvent, nullptr, id, parameter);
}
void GAUGE_CALL initialize_variable(ModuleVariable* variable) {
  record(Op::InitializeVariable, variable);
  auto it = host().variables.find(variable->token);
  // An unknown token leaves the variable's value as it was, whereas lookup_variable resets it.
  if (it != host().variables.end()) variable->value = it->second;
}
void GAUGE_CALL bind_named_variable(ModuleVariable* variable, const char* name) {
  record(Op::BindNamedVariable, variable, 0, 0, name != nullptr ? name : "");
  auto it = host().named_variables.find(name != nullptr ? name : "");
  // Points into the map entry itself, so a later change to that entry is seen through data;
  // std::map keeps the address valid until the entry is erased.
  variable->data = it != host().named_variables.end() ? &it->second : nullptr;
}
void GAUGE_CALL lookup_variable(ModuleVariable* variable) {
  record(Op::LookupVariable, variable);
  auto it = host().variables.find(variable->token);
  variable->value = it != host().variables.end() ? it->second : VariableValue{};
}

}  // namespace

const char* op_name(Op op) {
  // Same order as Op, whose value is the index.
  static const char* const names[] = {
      "QueryGauge",   "InstallElements",    "InitializeElements", "UpdateElements",     "GenerateElements",
      "PlotElements", "KillElements",       "InstallMouseRects",  "RegisterMouseRects", "UnregisterMouseRects",
      "SendKeyEvent", "InitializeVariable", "BindNamedVariable",  "LookupVariable"};
  return names[static_cast<int>(op)];
}

std::string describe(const HostCall& call) {
  char text[160];
  // Text beyond 159 characters is cut off, which can shorten a long name.
  std::snprintf(text, sizeof text, "%s(%p, %#llx, %#llx%s%s)", op_name(call.op), call.first,
                static_cast<unsigned long long>(call.second), static_cast<unsigned long long>(call.third),
                call.name.empty() ? "" : ", ", call.name.c_str());
  return text;
}

RecordingHost::RecordingHost() {
  // A second host would take over the first one's calls. Throwing before active is assigned leaves
  // the first in place, as no destructor runs for the failed object.
  if (active != nullptr) throw std::logic_error("only one recording host may be active");
  active = this;
  // Slots not assigned here stay null, because table_ is value-initialised.
  table_.query_gauge = query_gauge;
  table_.install_elements = install_elements;
  table_.initialize_elements = initialize_elements;
  table_.update_elements = update_elements;
  table_.generate_elements = generate_elements;
  table_.plot_elements = plot_elements;
  table_.kill_elements = kill_elements;
  table_.install_mouse_rects = install_mouse_rects;
  table_.register_mouse_rects = register_mouse_rects;
  table_.unregister_mouse_rects = unregister_mouse_rects;
  table_.send_key_event = send_key_event;
  table_.initialize_variable = initialize_variable;
  table_.bind_named_variable = bind_named_variable;
  table_.lookup_variable = lookup_variable;
}

RecordingHost::~RecordingHost() { active = nullptr; }

std::vector<std::pair<std::uint32_t, std::uint32_t>> RecordingHost::key_events() const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
  for (const HostCall& c : calls) {
    // Narrowing loses nothing, since send_key_event widened both words from 32 bits.
    if (c.op == Op::SendKeyEvent)
      events.emplace_back(static_cast<std::uint32_t>(c.second), static_cast<std::uint32_t>(c.third));
  }
  return events;
}

}  // namespace gauge_test
