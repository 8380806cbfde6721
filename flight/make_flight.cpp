// make_flight: writes the built-in flight as a panelsim scenario (YAML), a CSV of its values
// (airspeed, altitude, vertical speed, Mach, ...) and a CSV of its moments for the flight page.
#include <yaml-cpp/yaml.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "flight_events.h"
#include "host_vocabulary.h"
#include "profile.h"

namespace {

// Turns seconds into updates for both the run's length and the spacing of frames.
constexpr int UpdatesPerSecond = 18;  // the simulator's gauge update rate
constexpr double NightBrightness = 0.45;

// The panel: the airspeed indicator, the annunciator beside it, the two radios stacked.
struct PanelGauge {
  // Click events address a gauge by this name, so it must match the names used in profile.cpp
  // ("asi", "nav1", "nav2").
  const char* name;
  const char* module;
  int x, y;
};
constexpr PanelGauge panel_gauges[] = {
    {"asi", "vq727_asi", 12, 12},
    {"omi", "vq727_omi", 296, 79},
    {"nav1", "muor_radio_nav1", 383, 12},
    {"nav2", "MUOR_RADIO_NAV2", 383, 184},
};
constexpr int PanelWidth = 544, PanelHeight = 360;

// Two decimals and a unit, as in 4.6 -> "4.60s".
std::string at_seconds(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fs", t);
  return text;
}

// The receivers' active frequencies are the simulator's own: set once, then changed only by
// the radios' swap key events.
constexpr const char* Nav1ActiveCode = "0x0910";  // 109.10 MHz
constexpr const char* Nav2ActiveCode = "0x1240";  // 112.40 MHz

// Writes one state as a one-line map, the value for a "set" key the caller has already emitted.
// The radios go only into the starting set: repeating them every second would put back the old
// frequencies after a swap.
void emit_variables(YAML::Emitter& out, const flight::State& s, bool with_radios = false) {
  out << YAML::Flow << YAML::BeginMap;
  if (with_radios) {
    out << YAML::Key << gauge::TokenNav1Active << YAML::Value << Nav1ActiveCode;
    out << YAML::Key << gauge::TokenNav2Active << YAML::Value << Nav2ActiveCode;
  }
  char airspeed[32];
  // Airspeed keeps two decimals, so the slow change while taxiing still shows: 14 to 16 kt over 20
  // s gives "14.10" one second in.
  std::snprintf(airspeed, sizeof airspeed, "%.2f", s.airspeed);
  out << YAML::Key << gauge::TokenAirspeed << YAML::Value << airspeed;
  // Scaled first and rounded after, so the rounding is to a whole host unit and not to a whole
  // knot; Mach below is treated the same way.
  out << YAML::Key << gauge::TokenMaxAirspeed << YAML::Value
      << std::round(s.max_speed * gauge::MaxAirspeedUnitsPerKnot);
  out << YAML::Key << gauge::TokenMach << YAML::Value << std::round(s.mach * gauge::MachUnitsPerMach);
  out << YAML::Key << gauge::TokenVerticalSpeed << YAML::Value << std::round(s.vertical_speed);
  out << YAML::Key << gauge::TokenAltitude << YAML::Value << std::round(s.altitude);
  out << YAML::Key << gauge::TokenSpeedSelect << YAML::Value << s.speed_select;
  out << YAML::Key << gauge::TokenYawDamper << YAML::Value << s.yaw_damper;
  out << YAML::Key << gauge::TokenMarkerBeacon << YAML::Value << s.marker;
  out << YAML::Key << gauge::LightVariable << YAML::Value << s.light;
  out << YAML::EndMap;
}

// Builds the whole YAML text in memory: the panel, the state at time 0 as the starting set, then a
// timeline with one full state per second, followed by the clicks and failures. The events come
// after all the states, so the timeline is not in time order as a whole: a click at 4.00s stands
// below the last second's state.
std::string scenario(double frame_seconds, int seconds) {
  YAML::Emitter out;
  out << YAML::Comment("The built-in flight, made by make_flight from flight/profile.cpp.");
  out << YAML::BeginMap;
  out << YAML::Key << "rate" << YAML::Value << UpdatesPerSecond;
  out << YAML::Key << "size" << YAML::Value << YAML::Flow << YAML::BeginSeq << PanelWidth << PanelHeight
      << YAML::EndSeq;
  out << YAML::Key << "gauges" << YAML::Value << YAML::BeginSeq;
  for (const PanelGauge& g : panel_gauges) {
    out << YAML::Flow << YAML::BeginMap << YAML::Key << "name" << YAML::Value << g.name << YAML::Key << "module"
        << YAML::Value << g.module << YAML::Key << "at" << YAML::Value << YAML::Flow << YAML::BeginSeq << g.x << g.y
        << YAML::EndSeq << YAML::EndMap;
  }
  out << YAML::EndSeq;
  out << YAML::Key << "set" << YAML::Value;
  emit_variables(out, flight::state_at(0), /*with_radios=*/true);

  out << YAML::Key << "timeline" << YAML::Value << YAML::BeginSeq;
  // Matches the flight's state at time 0, where the lights are off, so brightness is written only
  // when the lights switch. In the full flight that happens once, at 340 s.
  int light = 0;
  for (int second = 1; second <= seconds; ++second) {
    const flight::State s = flight::state_at(second);
    out << YAML::Flow << YAML::BeginMap << YAML::Key << "at" << YAML::Value << at_seconds(second) << YAML::Key << "set"
        << YAML::Value;
    emit_variables(out, s);
    out << YAML::EndMap;
    if (s.light != light) {
      light = s.light;
      out << YAML::Flow << YAML::BeginMap << YAML::Key << "at" << YAML::Value << at_seconds(second) << YAML::Key
          << "brightness" << YAML::Value << (light ? NightBrightness : 1.0) << YAML::EndMap;
    }
  }
  for (const flight::Event& e : flight::events()) {
    // An event exactly at the end is kept. With --until 430 the failure at 420 s stays and its
    // repair at 445 s is dropped.
    if (e.time > seconds) continue;
    out << YAML::Flow << YAML::BeginMap << YAML::Key << "at" << YAML::Value << at_seconds(e.time);
    if (e.kind == flight::EventKind::Click) {
      out << YAML::Key << "click" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "gauge" << YAML::Value
          << e.gauge << YAML::Key << "x" << YAML::Value << e.x << YAML::Key << "y" << YAML::Value << e.y
          << YAML::EndMap;
    } else {
      // The failure code is itself the key, so the airspeed indicator failure reads fail: {3: on}.
      out << YAML::Key << "fail" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << e.failure << YAML::Value
          << (e.kind == flight::EventKind::FailureOn ? "on" : "off") << YAML::EndMap;
    }
    // The reason goes out as a YAML comment, for people only; a parser skips it.
    out << YAML::EndMap << YAML::Comment(e.what);
  }
  out << YAML::EndSeq;
  out << YAML::Key << "updates" << YAML::Value << seconds * UpdatesPerSecond;
  // The spacing between frames counted in updates, with the fraction cut off: 2.0 s gives 36, and
  // 0.1 s gives 1 from 1.8.
  out << YAML::Key << "frames" << YAML::Value << static_cast<int>(frame_seconds * UpdatesPerSecond);
  out << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

// Samples the same states as the scenario, but Mach and maximum speed stay in plain units here
// instead of the host's. Both ends are included, so a 600 s flight gives 601 rows below the
// header.
std::string series(int seconds) {
  std::string csv = "time,airspeed,altitude,vertical_speed,mach,max_speed,speed_select,yaw_damper,marker,light\n";
  char row[192];
  for (int second = 0; second <= seconds; ++second) {
    const flight::State s = flight::state_at(second);
    std::snprintf(row, sizeof row, "%d,%.1f,%.0f,%.0f,%.3f,%.1f,%.0f,%d,%d,%d\n", second, s.airspeed, s.altitude,
                  s.vertical_speed, s.mach, s.max_speed, s.speed_select, s.yaw_damper, s.marker, s.light);
    csv += row;
  }
  return csv;
}

// time,kind,failure,what: the moments the flight page marks (failure: the code a failure or a
// repair switches, else 0); `what` is the rest of the line.
std::string moments(int seconds) {
  std::string csv = "time,kind,failure,what\n";
  char time[32];
  for (const flight::Moment& m : flight::moments(seconds)) {
    // Two decimals are enough for crossings found to 0.05 s, such as 78.05.
    std::snprintf(time, sizeof time, "%.2f", m.time);
    csv += std::string(time) + "," + m.kind + "," + std::to_string(m.failure) + "," + m.what + "\n";
  }
  return csv;
}

// Binary mode keeps line ends as a single "\n" on Windows too. The one check after writing also
// covers a file that could not be opened, because such a stream stays in its failed state.
void write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes the built-in flight as a panelsim scenario and a CSV for the flight page."};
  std::string scenario_path, series_path, events_path;
  double frame_seconds = 2.0;
  app.add_option("--scenario", scenario_path, "the scenario to write (YAML)")->required();
  app.add_option("--series", series_path, "the CSV of the flight's values, one row a second")->required();
  app.add_option("--events", events_path, "the CSV of the moments worth marking (take-off, clicks, ...)");
  app.add_option("--frame-seconds", frame_seconds, "simulated seconds between frames")->check(CLI::PositiveNumber);
  // Set before the option is added, because it serves both as the default and as the upper limit
  // of the range check. The flight's last keyframe makes it 600.
  int seconds = static_cast<int>(flight::flight_seconds());
  app.add_option("--until", seconds, "end the flight after this many seconds (default: the whole flight)")
      ->check(CLI::Range(1, seconds));
  // Returns from main by itself after --help or a bad option, so nothing has been written by then.
  CLI11_PARSE(app, argc, argv);
  try {
    // The files are written in turn and the first failure ends the run with exit code 1, leaving
    // those already written in place. The moments are made only when --events is given.
    write(scenario_path, scenario(frame_seconds, seconds));
    write(series_path, series(seconds));
    if (!events_path.empty()) write(events_path, moments(seconds));
    std::cout << "make_flight: " << seconds << " s flight -> " << scenario_path << ", " << series_path << "\n";
  } catch (const std::exception& e) {
    std::cerr << "make_flight: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
