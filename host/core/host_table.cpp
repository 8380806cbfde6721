/*
 * Fills one table of routines that module code calls, and passes each call on to the handler that
 * is current at that moment. A ServiceCall makes a handler current for its scope, and route reads
 * that pointer afresh on every call, so the table stays the same whichever module runs. Slots with
 * no routine hold a trap, which writes the module's name and the slot's offset and ends the
 * process with the status last set.
 */
#include "core/host_table.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace panelsim {
namespace {

using namespace gauge;

// One pointer for the whole process, not one per thread, so two threads must not have module calls
// open at once.
ServiceHandler* handler = nullptr;

// Without a handler the module is running outside any panel call: nothing to route to.
template <typename Result = void, typename Call>
Result route(Call call) {
  // A service with a result yields a value-initialised one here: query_gauge outside a call
  // returns 0.
  if (handler == nullptr) return Result();
  return call(*handler);
}

std::uint32_t GAUGE_CALL query_gauge(ElementHeader* root) {
  return route<std::uint32_t>([&](ServiceHandler& h) { return h.query_gauge(root); });
}
void GAUGE_CALL install_elements(ElementHeader* root, std::uint32_t value) {
  route([&](ServiceHandler& h) { h.install_elements(root, value); });
}
void GAUGE_CALL initialize_elements(ElementHeader* root) {
  route([&](ServiceHandler& h) { h.initialize_elements(root); });
}
void GAUGE_CALL update_elements(ElementHeader* root) {
  route([&](ServiceHandler& h) { h.update_elements(root); });
}
void GAUGE_CALL generate_elements(ElementHeader* root, std::uint32_t value) {
  route([&](ServiceHandler& h) { h.generate_elements(root, value); });
}
void GAUGE_CALL plot_elements(ElementHeader* root) {
  route([&](ServiceHandler& h) { h.plot_elements(root); });
}
void GAUGE_CALL kill_elements(ElementHeader* root) {
  route([&](ServiceHandler& h) { h.kill_elements(root); });
}
void GAUGE_CALL install_mouse_rects(MouseRect* list, GaugeHeader* header, void* image) {
  route([&](ServiceHandler& h) { h.install_mouse_rects(list, header, image); });
}
void GAUGE_CALL register_mouse_rects(MouseRect* list, GaugeHeader* header) {
  route([&](ServiceHandler& h) { h.register_mouse_rects(list, header); });
}
void GAUGE_CALL unregister_mouse_rects(MouseRect* list, GaugeHeader* header) {
  route([&](ServiceHandler& h) { h.unregister_mouse_rects(list, header); });
}
void GAUGE_CALL send_key_event(std::uint32_t id, std::uint32_t parameter) {
  route([&](ServiceHandler& h) { h.send_key_event(id, parameter); });
}
void GAUGE_CALL initialize_variable(ModuleVariable* variable) {
  route([&](ServiceHandler& h) { h.initialize_variable(variable); });
}
void GAUGE_CALL bind_named_variable(ModuleVariable* variable, const char* name) {
  route([&](ServiceHandler& h) { h.bind_named_variable(variable, name); });
}
void GAUGE_CALL lookup_variable(ModuleVariable* variable) {
  route([&](ServiceHandler& h) { h.lookup_variable(variable); });
}

int trap_exit_status = TrapExitCode;

// A trap is told nothing about the slot it was called through, so the offset is a template
// argument and each slot needs its own instantiation.
template <int Offset>
void GAUGE_CALL trap() {
  const char* module = handler != nullptr ? handler->calling_module() : "a module";
  std::fprintf(stderr, "%s: called host service at offset 0x%02X, which the host does not provide\n", module, Offset);
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers and need not flush streams, hence the fflush
  // before it.
  std::_Exit(trap_exit_status);
}

// Slots are four bytes wide: I = 23 gives 23 * 4 = 92, offset 0x5C, the last of the 24 low slots.
template <std::size_t... I>
void fill_low_traps(HostServices& table, std::index_sequence<I...>) {
  ((table.unused_00[I] = reinterpret_cast<void*>(&trap<static_cast<int>(I * 4)>)), ...);
}

HostServices make_table() {
  HostServices table{};
  fill_low_traps(table, std::make_index_sequence<24>{});
  table.unused_78 = reinterpret_cast<void*>(&trap<0x78>);
  table.unused_8c = reinterpret_cast<void*>(&trap<0x8c>);
  table.unused_94 = reinterpret_cast<void*>(&trap<0x94>);
  table.query_gauge = query_gauge;
  table.install_elements = install_elements;
  table.initialize_elements = initialize_elements;
  table.update_elements = update_elements;
  table.generate_elements = generate_elements;
  table.plot_elements = plot_elements;
  table.kill_elements = kill_elements;
  table.install_mouse_rects = install_mouse_rects;
  table.register_mouse_rects = register_mouse_rects;
  table.unregister_mouse_rects = unregister_mouse_rects;
  table.send_key_event = send_key_event;
  table.initialize_variable = initialize_variable;
  table.bind_named_variable = bind_named_variable;
  table.lookup_variable = lookup_variable;
  return table;
}

HostServices table = make_table();

}  // namespace

HostServices* host_services_table() { return &table; }
// outer_ is set before handler is overwritten, so scopes nest. They must end in the reverse order
// of their start, or an ended handler becomes current again.
ServiceCall::ServiceCall(ServiceHandler& h) : outer_(handler) { handler = &h; }
ServiceCall::~ServiceCall() { handler = outer_; }
ServiceHandler* current_service_handler() { return handler; }
void set_trap_exit_status(int status) { trap_exit_status = status; }

}  // namespace panelsim
