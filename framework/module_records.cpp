// Linkage leads the host to the module's one gauge; ImportTable receives the host's services.
// A module of several gauges defines its Linkage itself (gauge_module.h: linkage_of).
#include "module_records.h"

#include "gauge_module.h"

#if defined(GAUGE_MODULE_GAUGES)
void GAUGE_CALL gauge::module_routine() {}
#else
namespace gauge {
namespace {

// The module has nothing to set up or tear down.
void GAUGE_CALL module_init() {}
#ifndef GAUGE_SHARED_MODULE_ROUTINE
void GAUGE_CALL module_deinit() {}
#else
constexpr ModuleRoutine module_deinit = module_init;
#endif

}  // namespace
}  // namespace gauge

gauge::Linkage Linkage = {
    gauge::LinkageId, gauge::module_init, gauge::module_deinit, {0, 0, 0}, {&gauge::gauge_header, nullptr}};
#endif

gauge::ImportTable ImportTable = {{{gauge::ImportId, nullptr}, {0, nullptr}}};
