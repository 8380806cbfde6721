// Test module holding two gauges, for the host's own tests of a module whose Linkage lists
// several gauge headers, each served by its name:
//   pair_face  the first header: static image 200, 160 x 120, with a press area at 10,10 20 x 20
//              sends: 0x10001 on a click
//   pair_lamp  the second header: static image 100, 120 x 90, and an icon lamp at 50,35,
//              images 212 (off) and 215 (on)
//              reads: host variable 354 (the lamp's image)
// Each element belongs to its own gauge's header; the two share nothing but the module.
// Built as test_pair_shared (TEST_PAIR_SHARED) they share its storage too, as gauges of one
// module do in the simulator: the lamp is hidden until a click on the face, counted module-wide
//   state:  face_clicks, the clicks on the face since the module was loaded
#include <cstdint>

#include "gauge_module.h"
#include "gauge_routines.h"
#include "module_records.h"

namespace gauge {

extern GaugeHeader lamp_header;
extern const GaugeHooks lamp_hooks;

namespace {

constexpr std::int32_t FaceBitmap = 200;
constexpr std::int32_t GroundBitmap = 100;
constexpr std::int32_t LampOffBitmap = 212;

StaticImageElement face = {
    {KindStaticImage, FaceBitmap, {0, 0}, {0, 0}, {0, 0}, &gauge_header, nullptr, nullptr, nullptr, 0, 0, 0},
    nullptr,
    {0, 0, 0, 0}};
ElementHeader* face_root = &face.header;

std::uint32_t face_clicks = 0;

std::uint32_t GAUGE_CALL face_click(std::uint32_t, std::uint32_t) {
  ++face_clicks;
  send_key_event(0x10001, 0);
  return 1;
}

MouseRect face_rects[] = {
    mouse_group_start(),
    mouse_area({10, 10, 20, 20}, CursorPress, MouseClick, face_click),
    mouse_group_end(),
    mouse_list_end(),
};

IconElement lamp = {
    {KindIcon, LampOffBitmap, {50, 35}, {0, 0}, {0, 0}, &lamp_header, nullptr, nullptr, nullptr, 0, 0, 0},
    {TokenMarkerBeacon, nullptr, 0, {}, {}},
    {0, 0, 0, 0, 0, 0},
    2,
    {0, 0, 0, 0, 0}};
ElementHeader* ground_children[] = {&lamp.header, nullptr};
StaticImageElement ground = {
    {KindStaticImage, GroundBitmap, {0, 0}, {0, 0}, {0, 0}, &lamp_header, nullptr, ground_children, nullptr, 0, 0, 0},
    nullptr,
    {0, 0, 0, 0}};
ElementHeader* lamp_root = &ground.header;

}  // namespace

GaugeHeader gauge_header = make_gauge_header("pair_face", &face_root, 100);
const GaugeHooks gauge_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, face_rects, nullptr};

GaugeHeader lamp_header = make_gauge_header<GaugeRoutines<lamp_header, lamp_hooks>>("pair_lamp", &lamp_root, 80);
#if defined(TEST_PAIR_SHARED)
namespace {
void lamp_follows_face() { set_hidden(lamp.header, face_clicks == 0); }
}  // namespace
const GaugeHooks lamp_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, lamp_follows_face};
#else
const GaugeHooks lamp_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
#endif

}  // namespace gauge

constinit gauge::GaugeLinkage<2> Linkage = gauge::linkage_of({&gauge::gauge_header, &gauge::lamp_header});
