// The module's host table and key events, and the seven routines of its gauge (gauge_header),
// as GaugeRoutines writes them.
#include "gauge_routines.h"
#include "module_records.h"

namespace gauge {
namespace {

using Routines = GaugeRoutines<gauge_header, gauge_hooks>;

}  // namespace

HostServices* host() { return ::ImportTable.entries[0].services; }

void send_key_event(std::uint32_t event_id, std::uint32_t parameter) { host()->send_key_event(event_id, parameter); }

std::uint32_t GAUGE_CALL gauge_query() { return Routines::query(); }
void GAUGE_CALL gauge_install(std::uint32_t value) { Routines::install(value); }
void GAUGE_CALL gauge_initialize() { Routines::initialize(); }
void GAUGE_CALL gauge_update() { Routines::update(); }
void GAUGE_CALL gauge_generate(std::uint32_t value) { Routines::generate(value); }
void GAUGE_CALL gauge_draw() { Routines::draw(); }
void GAUGE_CALL gauge_kill() { Routines::kill(); }

}  // namespace gauge
