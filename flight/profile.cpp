#include "profile.h"

#include <algorithm>
#include <cmath>

namespace flight {
namespace {

// Keyframes: the flight as a pilot would brief it. Between rows values change linearly;
// the discrete columns hold from their row until the next.
struct Keyframe {
  double time, airspeed, altitude, vertical_speed, speed_select;
  int yaw_damper, marker, light;
  const char* phase;
};

// clang-format off
constexpr Keyframe keyframes[] = {
  //  time   kt     ft   ft/min  S   YD mk lt
  {    0,    0,     0,      0,   0,  1, 0, 0, "parked, radios set up"},
  {   30,   14,     0,      0,   0,  1, 0, 0, "taxi"},
  {   50,   16,     0,      0,   0,  1, 0, 0, "lined up"},
  {   78,  155,     0,      0,   0,  1, 0, 0, "take-off roll, rotate"},
  {   90,  175,   350,   2800,   0,  1, 0, 0, "initial climb"},
  {  150,  250,  4200,   3200,   0,  1, 0, 0, "climb, Mach passes 0.4"},
  {  200,  250,  9900,   3000,   0,  1, 0, 0, "approaching 10000 ft"},
  {  215,  285, 11000,   2600,   0,  1, 0, 0, "through 10000 ft, accelerating"},
  {  285,  300, 24600,   2200,   0,  1, 0, 0, "climb to cruise"},
  {  300,  300, 25000,      0,   0,  1, 0, 0, "level at cruise"},
  {  315,  320, 25000,      0,   0,  0, 0, 0, "cruise, yaw damper off at high speed"},
  {  340,  320, 25000,      0,   1,  1, 0, 1, "dusk: panel lights on, speed select set"},
  {  370,  310, 25000,      0,  -1,  1, 0, 1, "speed bug set by hand"},
  {  395,  300, 24800,  -1800,   0,  1, 0, 1, "top of descent"},
  {  470,  280, 12000,  -2400,   0,  1, 0, 1, "descent"},
  {  495,  250,  9000,  -1600,   0,  1, 0, 1, "through 10000 ft, slowing"},
  {  530,  180,  2500,  -1000,   0,  1, 0, 1, "approach"},
  {  545,  160,  1900,   -700,   0,  1, 1, 1, "outer marker"},
  {  560,  150,  1500,   -700,   0,  1, 0, 1, "glide slope"},
  {  575,  145,   400,   -700,   0,  1, 2, 1, "middle marker"},
  {  585,  140,   200,   -700,   0,  1, 0, 1, "short final"},
  {  592,  138,   100,   -650,   0,  1, 3, 1, "inner marker"},
  {  600,  136,    50,   -600,   0,  1, 0, 1, "over the threshold"},
};
// clang-format on

// Gauge pixels of the click areas the pilot uses.
struct Spot {
  int x, y;
};
constexpr Spot nav_whole_down{83, 113}, nav_whole_up{110, 113}, nav_fraction_down{83, 141}, nav_fraction_up{110, 141},
    nav_transfer{128, 74};
constexpr Spot knob_decrease{10, 245}, knob_push{27, 245}, knob_increase{45, 245};

void clicks(std::vector<Event>& out, double start, double every, int count, const char* gauge, Spot spot,
            const char* what) {
  for (int i = 0; i < count; ++i) {
    out.push_back({start + i * every, EventKind::Click, gauge, spot.x, spot.y, 0, what});
  }
}

double lerp(double a, double b, double f) { return a + (b - a) * f; }

}  // namespace

double flight_seconds() { return std::end(keyframes)[-1].time; }

double mach_from(double indicated_knots, double altitude_feet) {
  // True airspeed grows about 2 % per 1000 ft; the speed of sound falls with temperature
  // down to the tropopause.
  const double tas = indicated_knots * (1.0 + 0.02 * altitude_feet / 1000.0);
  const double kelvin = std::max(216.65, 288.15 - 0.0019812 * altitude_feet);
  return tas / (661.47 * std::sqrt(kelvin / 288.15));
}

State state_at(double time) {
  const Keyframe* next =
      std::find_if(std::begin(keyframes), std::end(keyframes), [&](const Keyframe& k) { return k.time > time; });
  if (next == std::begin(keyframes)) next = std::begin(keyframes) + 1;
  if (next == std::end(keyframes)) next = std::end(keyframes) - 1;
  const Keyframe& a = next[-1];
  const Keyframe& b = *next;
  const double f = std::clamp((time - a.time) / (b.time - a.time), 0.0, 1.0);
  State s;
  s.time = time;
  s.airspeed = lerp(a.airspeed, b.airspeed, f);
  s.altitude = lerp(a.altitude, b.altitude, f);
  s.vertical_speed = lerp(a.vertical_speed, b.vertical_speed, f);
  s.speed_select = a.speed_select;
  s.yaw_damper = a.yaw_damper;
  s.marker = a.marker;
  s.light = a.light;
  s.mach = mach_from(s.airspeed, s.altitude);
  // The barber pole: 350 kt, lower at altitude where Mach 0.90 comes first.
  double limit = 350;
  while (limit > 100 && mach_from(limit, s.altitude) > 0.90) limit -= 0.5;
  s.max_speed = limit;
  return s;
}

std::vector<Event> events() {
  std::vector<Event> out;
  // NAV 1 from 111.70 to 110.30 and in; NAV 2 from 114.50 to 113.90 and in.
  clicks(out, 4, 0.6, 1, "nav1", nav_whole_down, "NAV 1 standby down 1 MHz");
  clicks(out, 6, 0.6, 8, "nav1", nav_fraction_down, "NAV 1 standby down 0.05 MHz");
  clicks(out, 12, 1, 1, "nav1", nav_transfer, "NAV 1 transfer");
  clicks(out, 15, 0.6, 1, "nav2", nav_whole_down, "NAV 2 standby down 1 MHz");
  clicks(out, 17, 0.6, 8, "nav2", nav_fraction_up, "NAV 2 standby up 0.05 MHz");
  clicks(out, 23, 1, 1, "nav2", nav_transfer, "NAV 2 transfer");
  // Cruise: the pilot sets the bug by hand, then pushes it back to automatic.
  clicks(out, 360, 0.5, 10, "asi", knob_increase, "speed bug up 1 kt");
  clicks(out, 368, 0.5, 4, "asi", knob_decrease, "speed bug down 1 kt");
  clicks(out, 388, 1, 1, "asi", knob_push, "speed bug back to automatic");
  // Approach: NAV 2 standby retuned for the missed approach.
  clicks(out, 520, 0.6, 2, "nav2", nav_whole_up, "NAV 2 standby up 1 MHz");
  out.push_back({420, EventKind::FailureOn, "", 0, 0, 3, "airspeed indicator failure"});
  out.push_back({445, EventKind::FailureOff, "", 0, 0, 3, "airspeed indicator repaired"});
  std::sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
  return out;
}

}  // namespace flight
