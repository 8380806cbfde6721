// Test gauge: one static image, the smallest module the host can load and draw.
//
// Built twice. The hooked variant (TEST_GAUGE_HOOKS) has a mouse list and every hook, so a
// recording host can check the whole call sequence:
//   reads:  host variable 61 (bound in install), panel variable "Light" (by name) and host
//           variable 64 (bound in initialize); looks both up in update
//   sends:  key event 0x10000 with the Light value at every update; 0x10001 on a click
// The plain variant has no mouse list and no hooks at all. The swapping variant
// (TEST_GAUGE_SWAPS) keeps the simulator busy at every update:
//   reads:  host variable 24 (bound in initialize) and panel variable "Light" (by name), looked
//           up in update
//   writes: "Light", one more at every update
//   sends:  the NAV 1 swap with 24's code plus one (so 24 counts up), then 0x10000 with "Light"
#include <cstdint>

#include "gauge_module.h"

namespace gauge {
namespace {

constexpr std::int32_t BackgroundBitmap = 100;

StaticImageElement background = {{KindStaticImage,
                                  BackgroundBitmap,
                                  {0, 0},
                                  {0, 0},
                                  {0, 0},
                                  &gauge_header,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  DrawTransparent,
                                  0,
                                  0},
                                 nullptr,
                                 {0, 0, 0, 0}};

// The word after the root pointer is unrelated data; the host must never read it as an element.
struct RootSlot {
  ElementHeader* root;
  std::uint32_t unrelated;
} root_slot = {&background.header, 0xDEADBEEF};

#if defined(TEST_GAUGE_HOOKS)
ModuleVariable airspeed_var = {TokenAirspeed, nullptr, 0, {}, {}};
ModuleVariable mach_var = {64, nullptr, 0, {}, {}};
ModuleVariable light_var = {0, nullptr, 0, {}, {}};

ModuleVariable* const install_variables[] = {&airspeed_var, nullptr};
ModuleVariable* const initialize_variables[] = {&mach_var, nullptr};
ModuleVariable* const update_variables[] = {&mach_var, &airspeed_var, nullptr};

std::uint32_t GAUGE_CALL test_click(std::uint32_t, std::uint32_t) {
  send_key_event(0x10001, 0);
  return 1;
}

MouseRect test_rects[] = {
    mouse_group_start(),
    mouse_area({10, 10, 20, 20}, CursorPress, MouseClick, test_click),
    mouse_group_end(),
    mouse_list_end(),
};

void update_work() {
  const auto* light = static_cast<const std::int32_t*>(light_var.data);
  send_key_event(0x10000, light != nullptr ? static_cast<std::uint32_t>(*light) : 0xFFFFFFFFu);
}
#endif

#if defined(TEST_GAUGE_SWAPS)
ModuleVariable nav1_var = {TokenNav1Active, nullptr, 0, {}, {}};
ModuleVariable light_var = {0, nullptr, 0, {}, {}};
ModuleVariable* const update_variables[] = {&nav1_var, nullptr};

void update_work() {
  auto* light = static_cast<std::int32_t*>(light_var.data);
  if (light != nullptr) *light += 1;
  send_key_event(KeyNav1Swap, nav1_var.value.words[0] + 1);
  send_key_event(0x10000, light != nullptr ? static_cast<std::uint32_t>(*light) : 0xFFFFFFFFu);
}
#endif

}  // namespace

#if defined(TEST_GAUGE_SWAPS)
GaugeHeader gauge_header = make_gauge_header("test_swaps", &root_slot.root, 100);
const GaugeHooks gauge_hooks = {nullptr,          &light_var, LightVariable, update_variables,
                                update_variables, nullptr,    update_work};
#elif defined(TEST_GAUGE_HOOKS)
GaugeHeader gauge_header = make_gauge_header("test_background", &root_slot.root, 100);
const GaugeHooks gauge_hooks = {install_variables, &light_var, LightVariable, initialize_variables,
                                update_variables,  test_rects, update_work};
#else
GaugeHeader gauge_header = make_gauge_header("test_background_plain", &root_slot.root, 100);
const GaugeHooks gauge_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
#endif

}  // namespace gauge
