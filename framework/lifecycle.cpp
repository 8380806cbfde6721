// The gauge's seven routines: each forwards to the host's element and mouse operations on the
// root element, with the gauge's hooks at fixed points.
#include "gauge_module.h"
#include "module_records.h"

namespace gauge {
namespace {

ElementHeader* root_element() { return *gauge_header.root; }

void for_each(ModuleVariable* const* list, VariableFn operation) {
  if (list == nullptr) return;
  for (; *list != nullptr; ++list) operation(*list);
}

}  // namespace

HostServices* host() { return ::ImportTable.entries[0].services; }

void send_key_event(std::uint32_t event_id, std::uint32_t parameter) { host()->send_key_event(event_id, parameter); }

std::uint32_t GAUGE_CALL gauge_query() { return host()->query_gauge(root_element()); }

void GAUGE_CALL gauge_install(std::uint32_t value) {
  ElementHeader* root = root_element();
  host()->install_elements(root, value);
  for_each(gauge_hooks.install_variables, host()->initialize_variable);
  if (gauge_hooks.mouse_rects != nullptr) {
    // The host sets host_image during InstallElements; the mouse areas want the image data
    // that follows the first word of that record.
    auto* image = static_cast<unsigned char*>(reinterpret_cast<StaticImageElement*>(root)->host_image);
    host()->install_mouse_rects(gauge_hooks.mouse_rects, &gauge_header, image + 4);
    host()->register_mouse_rects(gauge_hooks.mouse_rects, &gauge_header);
  }
}

void GAUGE_CALL gauge_initialize() {
  host()->initialize_elements(root_element());
  if (gauge_hooks.named_variable != nullptr) {
    host()->bind_named_variable(gauge_hooks.named_variable, gauge_hooks.named_variable_name);
  }
  for_each(gauge_hooks.initialize_variables, host()->initialize_variable);
}

void GAUGE_CALL gauge_update() {
  host()->update_elements(root_element());
  for_each(gauge_hooks.update_variables, host()->lookup_variable);
  if (gauge_hooks.update_work != nullptr) gauge_hooks.update_work();
}

void GAUGE_CALL gauge_generate(std::uint32_t value) { host()->generate_elements(root_element(), value); }

void GAUGE_CALL gauge_draw() { host()->plot_elements(root_element()); }

void GAUGE_CALL gauge_kill() {
  if (gauge_hooks.mouse_rects != nullptr) {
    host()->unregister_mouse_rects(gauge_hooks.mouse_rects, &gauge_header);
  }
  host()->kill_elements(root_element());
}

}  // namespace gauge
