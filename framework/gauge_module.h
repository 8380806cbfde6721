// What a gauge supplies to the framework, and what the framework gives it back.
//
// A gauge module defines `gauge_header` (with make_gauge_header) and `gauge_hooks`; the
// framework supplies the seven routines, the module records Linkage and ImportTable and the
// library entry. Every module compiles its own copy of the framework.
//
// A module of several gauges (built with GAUGE_MODULE_GAUGES=N) defines `gauge_header` and
// `gauge_hooks` for its first, a header and hooks of their own for each other one, with its
// routines from GaugeRoutines (gauge_routines.h), and its Linkage with linkage_of.
#pragma once

#include <cstdint>

#include "host_services.h"
#include "host_vocabulary.h"
#include "records.h"

namespace gauge {

struct GaugeHooks {
  ModuleVariable* const* install_variables;     // bound in install, null-terminated; or null
  ModuleVariable* named_variable;               // bound by name in initialize; or null
  const char* named_variable_name;              //
  ModuleVariable* const* initialize_variables;  // bound in initialize, null-terminated; or null
  ModuleVariable* const* update_variables;      // looked up in update, null-terminated; or null
  MouseRect* mouse_rects;                       // installed in install, removed in kill; or null
  void (*update_work)();                        // the gauge's own update step; or null
};

// Defined by the gauge.
extern GaugeHeader gauge_header;
extern const GaugeHooks gauge_hooks;

// The seven routines of `gauge_header`, written once in gauge_routines.h.
std::uint32_t GAUGE_CALL gauge_query();
void GAUGE_CALL gauge_install(std::uint32_t value);
void GAUGE_CALL gauge_initialize();
void GAUGE_CALL gauge_update();
void GAUGE_CALL gauge_generate(std::uint32_t value);
void GAUGE_CALL gauge_draw();
void GAUGE_CALL gauge_kill();

constexpr GaugeHeader make_gauge_header(const char* name, ElementHeader** root, std::uint32_t default_size) {
  return GaugeHeader{GaugeVersion,
                     name,
                     root,
                     gauge_query,
                     gauge_install,
                     gauge_initialize,
                     gauge_update,
                     gauge_generate,
                     gauge_draw,
                     gauge_kill,
                     0,
                     default_size,
                     {}};
}

// The header of a further gauge of the module, whose seven routines are `Routines`'
// (GaugeRoutines<its header, its hooks>).
template <typename Routines>
constexpr GaugeHeader make_gauge_header(const char* name, ElementHeader** root, std::uint32_t default_size) {
  return GaugeHeader{GaugeVersion,
                     name,
                     root,
                     Routines::query,
                     Routines::install,
                     Routines::initialize,
                     Routines::update,
                     Routines::generate,
                     Routines::draw,
                     Routines::kill,
                     0,
                     default_size,
                     {}};
}

#if defined(GAUGE_MODULE_GAUGES)
// The module routine of a module of several gauges: nothing to set up or tear down.
void GAUGE_CALL module_routine();

// The Linkage of a module of several gauges: each header, in the order given, then null.
template <std::size_t N>
constexpr GaugeLinkage<N> linkage_of(GaugeHeader* const (&headers)[N]) {
  GaugeLinkage<N> linkage{LinkageId, module_routine, module_routine, {0, 0, 0}, {}};
  for (std::size_t i = 0; i < N; ++i) linkage.gauges[i] = headers[i];
  linkage.gauges[N] = nullptr;
  return linkage;
}
#endif

// The host's table, read afresh at every call: the host may set it any time before a routine.
HostServices* host();

// Sends a key event through the host.
void send_key_event(std::uint32_t event_id, std::uint32_t parameter);

inline void set_hidden(ElementHeader& element, bool hidden) {
  element.draw_flags = hidden ? (element.draw_flags | DrawHidden) : (element.draw_flags & ~DrawHidden);
}

}  // namespace gauge
