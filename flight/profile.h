// The built-in flight: a ten-minute trip from taxi to short final, described as a table of
// keyframes (values between them are interpolated) and a list of discrete pilot and
// simulator events. Everything the demo replays comes from here.
#pragma once

#include <string>
#include <vector>

namespace flight {

// The aircraft's state at one moment, in the simulator's units.
struct State {
  double time = 0;            // seconds from the start
  double airspeed = 0;        // indicated, knots
  double altitude = 0;        // feet
  double vertical_speed = 0;  // feet per minute
  double mach = 0;
  double max_speed = 0;     // maximum allowed indicated airspeed, knots
  double speed_select = 0;  // host variable 330; only its sign matters
  int yaw_damper = 1;       // 0 = off
  int marker = 0;           // 0 none, 1 outer, 2 middle, 3 inner
  int light = 0;            // panel lights
};

enum class EventKind { Click, FailureOn, FailureOff };

// A click on a gauge of the panel (gauge pixels), or a failure switched on or off.
struct Event {
  double time;
  EventKind kind;
  std::string gauge;  // for clicks: the gauge's name on the panel
  int x = 0, y = 0;
  int failure = 0;
  std::string what;  // why, for the reader of the scenario
};

double flight_seconds();
State state_at(double time);
std::vector<Event> events();

// Mach number from indicated airspeed and altitude in the standard atmosphere.
double mach_from(double indicated_knots, double altitude_feet);

}  // namespace flight
