// What a gauge supplies to the framework, and what the framework gives it back.
//
// A gauge module defines `gauge_header` (with make_gauge_header) and `gauge_hooks`; the
// framework supplies the seven routines, the module records Linkage and ImportTable and the
// library entry. Every module compiles its own copy of the framework.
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

// The seven routines, written once here.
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

// The host's table, read afresh at every call: the host may set it any time before a routine.
HostServices* host();

// Sends a key event through the host.
void send_key_event(std::uint32_t event_id, std::uint32_t parameter);

inline void set_hidden(ElementHeader& element, bool hidden) {
  element.draw_flags = hidden ? (element.draw_flags | DrawHidden) : (element.draw_flags & ~DrawHidden);
}

}  // namespace gauge
