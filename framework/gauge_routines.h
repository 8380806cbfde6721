// The seven routines of one gauge, written once: each forwards to the host's element and mouse
// operations on the gauge's root element, with the gauge's hooks at fixed points. A module's
// gauge (gauge_module.h) gets them through gauge_query ... gauge_kill; a module that holds
// several gauges instantiates them once per header.
#pragma once

#include <cstdint>

#include "gauge_module.h"

namespace gauge {

template <GaugeHeader& Header, const GaugeHooks& Hooks>
struct GaugeRoutines {
  static ElementHeader* root_element() { return *Header.root; }

  static void for_each(ModuleVariable* const* list, VariableFn operation) {
    if (list == nullptr) return;
    for (; *list != nullptr; ++list) operation(*list);
  }

  static std::uint32_t GAUGE_CALL query() { return host()->query_gauge(root_element()); }

  static void GAUGE_CALL install(std::uint32_t value) {
    ElementHeader* root = root_element();
    host()->install_elements(root, value);
    for_each(Hooks.install_variables, host()->initialize_variable);
    if (Hooks.mouse_rects != nullptr) {
      // The host sets host_image during InstallElements; the mouse areas want the image data
      // that follows the first word of that record.
      auto* image = static_cast<unsigned char*>(reinterpret_cast<StaticImageElement*>(root)->host_image);
      host()->install_mouse_rects(Hooks.mouse_rects, &Header, image + 4);
      host()->register_mouse_rects(Hooks.mouse_rects, &Header);
    }
  }

  static void GAUGE_CALL initialize() {
    host()->initialize_elements(root_element());
    if (Hooks.named_variable != nullptr) host()->bind_named_variable(Hooks.named_variable, Hooks.named_variable_name);
    for_each(Hooks.initialize_variables, host()->initialize_variable);
  }

  static void GAUGE_CALL update() {
    host()->update_elements(root_element());
    for_each(Hooks.update_variables, host()->lookup_variable);
    if (Hooks.update_work != nullptr) Hooks.update_work();
  }

  static void GAUGE_CALL generate(std::uint32_t value) { host()->generate_elements(root_element(), value); }

  static void GAUGE_CALL draw() { host()->plot_elements(root_element()); }

  static void GAUGE_CALL kill() {
    if (Hooks.mouse_rects != nullptr) host()->unregister_mouse_rects(Hooks.mouse_rects, &Header);
    host()->kill_elements(root_element());
  }
};

}  // namespace gauge
