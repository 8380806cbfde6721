// vq727_asi: airspeed and Mach indicator of a Boeing 727 panel.
//
// Reads:  host variables 61 (indicated airspeed, knots), 63 (maximum allowed airspeed, 1/128
//         knot), 64 (Mach x 20480), 65 (vertical speed, ft/min), 74 (altitude, ft), 330 (sign
//         only), and the panel variable "Light" by name.
// Sends:  key event 0x10000 with parameter 0 when a speed bug knob step is refused at a limit.
// Keeps:  the speed bug's target, the value last shown and its mode (speed_bug.cpp); it lives
//         as long as the module stays loaded and survives kill and install.
//
// Two lighting sets of the same elements are chained in one tree; every update shows one
// (lighting.cpp). The element records are in asi_records.cpp.
#include "asi_gauge.h"

namespace asi {

using gauge::ModuleVariable;

ModuleVariable mach_var = {gauge::TokenMach, nullptr, 0, {}, {}};
ModuleVariable vertical_speed_var = {gauge::TokenVerticalSpeed, nullptr, 0, {}, {}};
ModuleVariable altitude_var = {gauge::TokenAltitude, nullptr, 0, {}, {}};
ModuleVariable speed_select_var = {gauge::TokenSpeedSelect, nullptr, 0, {}, {}};
ModuleVariable light_var = {0, nullptr, 0, {}, {}};

namespace {

// Mach is bound in install, the speed bug's inputs in initialize; update refreshes the bug's
// inputs first, in initialize order, then Mach.
ModuleVariable* const install_variables[] = {&mach_var, nullptr};
ModuleVariable* const initialize_variables[] = {&speed_select_var, &altitude_var, &vertical_speed_var, nullptr};
ModuleVariable* const update_variables[] = {&speed_select_var, &altitude_var, &vertical_speed_var, &mach_var, nullptr};

}  // namespace
}  // namespace asi

namespace gauge {

constexpr std::uint32_t AsiDefaultSize = 115;

GaugeHeader gauge_header = make_gauge_header("vq727_asi", &asi::root_element, AsiDefaultSize);

const GaugeHooks gauge_hooks = {asi::install_variables,      &asi::light_var,       gauge::LightVariable,
                                asi::initialize_variables,   asi::update_variables, asi::speed_knob_rects,
                                asi::choose_visible_elements};

}  // namespace gauge
