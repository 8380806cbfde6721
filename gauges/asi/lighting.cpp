// The visibility choice at the end of every update: the plain set by day, the lit set while
// the panel lights are on (or when no panel variable "Light" exists); within the shown set the
// M flag while the bug is set by hand and the Mach cover below Mach 0.4. Every element of both
// sets is written each time, so nothing depends on an earlier update.
#include "asi_gauge.h"

namespace asi {
namespace {

constexpr double MachUnits = gauge::MachUnitsPerMach;
constexpr double LowestMachShown = 0.4;

bool panel_lit() {
  const auto* light = static_cast<const std::int32_t*>(light_var.data);
  return light == nullptr || *light != 0;
}

void show_set(const LightingSet& set, bool shown) {
  if (set.face != nullptr) gauge::set_hidden(*set.face, !shown);
  for (gauge::ElementHeader* element : set.drums_and_needles) gauge::set_hidden(*element, !shown);
}

}  // namespace

void choose_visible_elements() {
  const bool lit = panel_lit();
  const LightingSet& shown = lit ? lit_set : plain_set;
  const LightingSet& other = lit ? plain_set : lit_set;
  show_set(shown, true);
  show_set(other, false);

  gauge::set_hidden(*shown.manual_flag, speed_bug.automatic != 0);
  gauge::set_hidden(*other.manual_flag, true);

  const bool below_mach_window = mach_var.value.real / MachUnits < LowestMachShown;
  gauge::set_hidden(*shown.mach_cover, !below_mach_window);
  gauge::set_hidden(*other.mach_cover, true);
}

}  // namespace asi
