// vq727_omi: three marker beacon lamps and the YD OFF warning lamp.
//
//   reads:  host variable 61, indicated airspeed (knots), and 114, yaw damper state (0 = off),
//           both bound in install and looked up at every update; host variable 354, marker
//           beacon received (0 none, 1 outer, 2 middle, 3 inner), read by the host itself to
//           pick the marker lamp image
//   sends:  one key event per update, 0x10215 above 254 knots, 0x10216 otherwise
//   state:  only the DrawHidden bit of yd_off_light, set at each update
#include <cstdint>

#include "element_builders.h"
#include "gauge_module.h"
#include "yaw_damper_rule.h"

namespace gauge {
namespace {

// Bitmap identifiers; an icon's further images follow in steps of 3.
constexpr std::int32_t FaceBitmap = 4096;
constexpr std::int32_t MarkerBitmaps = 12288;  // none, outer (blue), middle (amber), inner (white)
constexpr std::int32_t YdOffBitmap = 16384;

constexpr std::uint32_t NoToken = 0;

constexpr std::uint32_t LampFlags = DrawTransparent | DrawErase | DrawBright;

FailureRecord annunciator_failures[] = {
    {1, ReactionFreeze, 0},
    {0, 0, 0},
};

// In drawing order: the face, then the marker lamps and the YD OFF lamp over it.
extern ElementHeader* face_children[];
// clang-format off
constinit StaticImageElement annunciator_face = static_image(FaceBitmap,    {0, 0},   DrawTransparent, face_children);
constinit IconElement        marker_lights    = icon(MarkerBitmaps, {4, 9},   LampFlags, TokenMarkerBeacon, 4, annunciator_failures, nullptr);
constinit IconElement        yd_off_light     = icon(YdOffBitmap,   {40, 52}, LampFlags, NoToken,           1, annunciator_failures, nullptr);
// clang-format on
ElementHeader* face_children[] = {&marker_lights.header, &yd_off_light.header, nullptr};

ElementHeader* root_pointer = &annunciator_face.header;

ModuleVariable airspeed_var = {TokenAirspeed, nullptr, 0, {}, {}};
ModuleVariable yaw_damper_var = {TokenYawDamper, nullptr, 0, {}, {}};

ModuleVariable* const gauge_variables[] = {&airspeed_var, &yaw_damper_var, nullptr};

void update_work() {
  const omi::YawDamperDecision decision = omi::yaw_damper_rule(airspeed_var.value.real, yaw_damper_var.value.real);
  set_hidden(yd_off_light.header, !decision.lamp_shown);
  send_key_event(decision.key_event, 0);
}

}  // namespace

GaugeHeader gauge_header = make_gauge_header("vq727_omi", &root_pointer, 53);
const GaugeHooks gauge_hooks = {gauge_variables, nullptr, nullptr, nullptr, gauge_variables, nullptr, update_work};

}  // namespace gauge
