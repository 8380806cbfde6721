// Test gauge with one element of every kind the host drives, for the host's own tests:
//   #0 face       static image 200, 160 x 120
//   #1 needle     turns about 50,60: scale 0 -> up, 50 -> right, 100 -> down; turn_limit 10
//   #2 drum       strip 206 behind window 209 at 110,20; whole digits 0 to 9
//   #3 lamp       icon, images 212 (off) and 215 (on) at 110,50, by host variable 354
//   #4 readout    string at 88,92: "CCCC:n", the low 16 bits of host variable 24 in hex and
//                 the click count n
// reads:  61 (needle), 62 (drum), 354 (lamp), 24 (readout), panel variable "Light" (by name)
// sends:  0x100AC with 0x1170 on a click of the button area
// state:  the click count, 0 to 9, stepped by the repeating area over the lamp
// The value routines return -999 when handed any record but their own element's driving
// variable, so a trace shows whether the host passed the right address. The update hook
// hides the lamp while "Light" is not zero.
#include <charconv>
#include <cstdint>

#include "gauge_module.h"

namespace gauge {

// Defined below; the routines above them check the records they are handed against these.
extern NeedleElement needle;
extern MovingImageElement drum;
extern IconElement lamp;
extern StringElement readout;

namespace {

constexpr double WrongRecord = -999;

FailureRecord dial_failures[] = {{6, ReactionFreeze, 0}, {3, ReactionBlank, 0}, {0, 0, 0}};
FailureRecord readout_failures[] = {{1, ReactionFreeze, 0}, {0, 0, 0}};

ScalePoint needle_scale[] = {
    {{50, 20}, 0.0, {0, 0}},
    {{90, 60}, 50.0, {0, 0}},
    {{50, 100}, 100.0, {0, 0}},
};

int click_count = 0;

double GAUGE_CALL needle_value(ModuleVariable* variable) {
  return variable == &needle.source ? variable->value.real : WrongRecord;
}

double GAUGE_CALL drum_value(ModuleVariable* variable) {
  if (variable != &drum.y_source) return WrongRecord;
  const double v = variable->value.real;
  return v < 0 ? 0 : v > 9 ? 9 : v;
}

double GAUGE_CALL readout_text(VariableValue value) {
  static const char digits[] = "0123456789ABCDEF";
  const std::uint32_t code = value.words[0] & 0xFFFF;
  char* text = readout.text;
  for (int i = 0; i < 4; ++i) text[i] = digits[(code >> (12 - 4 * i)) & 0xF];
  text[4] = ':';
  text[5] = static_cast<char>('0' + click_count);
  text[6] = '\0';
  return static_cast<double>(code);
}

ElementHeader* face_children[] = {&needle.header, &drum.header, &lamp.header, &readout.header, nullptr};

StaticImageElement face = {
    {KindStaticImage, 200, {0, 0}, {0, 0}, {0, 0}, &gauge_header, nullptr, face_children, nullptr, 0, 0, 0},
    nullptr,
    {0, 0, 0, 0}};

}  // namespace

NeedleElement needle = {
    {KindNeedle, 203, {50, 60}, {0, 0}, {3, 3}, &gauge_header, nullptr, nullptr, dial_failures, DrawTransparent, 0, 0},
    {TokenAirspeed, nullptr, 0, {}, {}},
    needle_value,
    {0, 0, 0},
    {40, 3},
    needle_scale,
    3,
    10,
    {}};

MovingImageElement drum = {
    {KindMovingImage, 206, {110, 20}, {0, 0}, {0, 0}, &gauge_header, nullptr, nullptr, dial_failures, DrawErase, 0, 0},
    {0, nullptr, 0, {}, {}},
    nullptr,
    0.0,
    0.0,
    0,
    {62, nullptr, 0, {}, {}},
    drum_value,
    0.0,
    9.0,
    {}};

IconElement lamp = {
    {KindIcon, 212, {110, 50}, {0, 0}, {0, 0}, &gauge_header, nullptr, nullptr, nullptr, DrawBright, 0, 0},
    {TokenMarkerBeacon, nullptr, 0, {}, {}},
    {},
    2,
    {}};

StringElement readout = {
    {KindString, -1, {88, 92}, {0, 0}, {0, 0}, &gauge_header, nullptr, nullptr, readout_failures, DrawBright, 0, 0},
    {{TokenNav1Active, nullptr, 0, {}, {}}, {0, nullptr, 0, {}, {}}, {0, nullptr, 0, {}, {}}},
    {},
    readout_text,
    nullptr,
    0,
    {70, 22},
    {0, 0},
    0x0000FF00,
    0x00000000,
    0x005C5C5C,
    {},
    "DejaVu Sans Mono",
    400,
    1,
    TextCentre | TextVerticalCentre | TextSingleLine,
    6,
    {}};

namespace {

ElementHeader* root_slot = &face.header;

ModuleVariable light_var = {0, nullptr, 0, {}, {}};

std::uint32_t GAUGE_CALL step_count(std::uint32_t, std::uint32_t) {
  click_count = (click_count + 1) % 10;
  return 1;
}

std::uint32_t GAUGE_CALL press_button(std::uint32_t, std::uint32_t) {
  send_key_event(KeyNav1Swap, 0x1170);
  return 1;
}

MouseRect rects[] = {
    mouse_group_start(),
    mouse_area({110, 50, 20, 20}, CursorIncrease, MouseClick | MouseRepeat, step_count),
    mouse_area({136, 48, 20, 24}, CursorPress, MouseClick, press_button),
    mouse_group_end(),
    mouse_list_end(),
};

void update_work() {
  const auto* light = static_cast<const std::int32_t*>(light_var.data);
  set_hidden(lamp.header, light != nullptr && *light != 0);
}

}  // namespace

GaugeHeader gauge_header = make_gauge_header("test_instruments", &root_slot, 100);
const GaugeHooks gauge_hooks = {nullptr, &light_var, LightVariable, nullptr, nullptr, rects, update_work};

}  // namespace gauge
