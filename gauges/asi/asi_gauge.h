// What the airspeed indicator's files share: its variable records, its speed bug state, the
// elements its update routine shows and hides, and its routines.
#pragma once

#include <cstdint>

#include "gauge_module.h"

namespace asi {

// The gauge's own variable records (the elements carry their own sources).
extern gauge::ModuleVariable mach_var;
extern gauge::ModuleVariable vertical_speed_var;
extern gauge::ModuleVariable altitude_var;
extern gauge::ModuleVariable speed_select_var;
extern gauge::ModuleVariable light_var;  // bound by name to the panel's "Light"

// Speed bug state: one copy per loaded module, kept across kill and install, never saved.
struct SpeedBugState {
  std::uint32_t target;    // knots the bug is to show
  std::uint32_t shown;     // knots last handed to the bug needles
  std::int32_t automatic;  // 1 automatic, 0 set by hand
};
extern SpeedBugState speed_bug;

// One lighting set: the elements drawn plain or with DrawBright (the lit set adds the face).
struct LightingSet {
  gauge::ElementHeader* face;  // null in the plain set
  gauge::ElementHeader* drums_and_needles[8];
  gauge::ElementHeader* manual_flag;
  gauge::ElementHeader* mach_cover;
};
extern const LightingSet plain_set;
extern const LightingSet lit_set;

// The pointer the gauge header's root leads to: the day dial, first of the chain.
extern gauge::ElementHeader* root_element;

extern gauge::MouseRect speed_knob_rects[];

// Value routines (the host hands each the element's driving variable).
double GAUGE_CALL airspeed_needle_value(gauge::ModuleVariable* source);
double GAUGE_CALL max_speed_needle_value(gauge::ModuleVariable* source);
double GAUGE_CALL knots_hundreds_value(gauge::ModuleVariable* source);
double GAUGE_CALL knots_tens_value(gauge::ModuleVariable* source);
double GAUGE_CALL knots_units_value(gauge::ModuleVariable* source);
double GAUGE_CALL mach_tenths_value(gauge::ModuleVariable* source);
double GAUGE_CALL mach_hundredths_value(gauge::ModuleVariable* source);
double GAUGE_CALL speed_bug_value(gauge::ModuleVariable* source);

// Click routines of the speed bug knob.
std::uint32_t GAUGE_CALL speed_knob_decrease(std::uint32_t, std::uint32_t);
std::uint32_t GAUGE_CALL speed_knob_push(std::uint32_t, std::uint32_t);
std::uint32_t GAUGE_CALL speed_knob_increase(std::uint32_t, std::uint32_t);

// The last step of every update: which set, M flag and Mach cover are drawn.
void choose_visible_elements();

}  // namespace asi
