// The flight's frames show what the trace says the gauge showed: at each frame, the airspeed
// pointer lies where its last "direction" row points, and each drum window shows the digit of
// its last "value" row (the Mach windows only while the cover is off). Plain or lit set by the
// lit face's "visible" rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "picture_reading.h"

namespace {

using namespace asi_picture;
namespace fs = std::filesystem;

// Elements in drawing order (panelsim info): the plain set, and the lit set after the lit face.
struct Set {
  int airspeed_needle, knots_units, knots_tens, knots_hundreds, mach_hundredths, mach_tenths, mach_cover;
};
constexpr Set Plain = {10, 1, 2, 3, 5, 6, 7};
constexpr Set Lit = {21, 12, 13, 14, 16, 17, 18};
constexpr int LitFace = 11;

// A drum window: where it is, and the strip that rolls through it.
struct Window {
  int x, y, width, height;
  const char* strip;
};
constexpr Window KnotsUnits = {148, 156, 24, 46, "knots_units_strip.bmp"};
constexpr Window KnotsTens = {122, 166, 25, 28, "knots_tens_strip.bmp"};
constexpr Window KnotsHundreds = {96, 166, 25, 28, "knots_tens_strip.bmp"};
constexpr Window MachHundredths = {138, 63, 24, 46, "mach_hundredths_strip.bmp"};
constexpr Window MachTenths = {112, 73, 25, 28, "mach_tenths_strip.bmp"};

// The trace, as the last value of each (element, event) at or before an update.
class TraceReader {
 public:
  explicit TraceReader(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
      if (f.size() < 5 || f[2].empty()) continue;
      rows_[{std::stoi(f[2]), f[3]}][std::stol(f[0])] = f[4];
    }
  }
  std::string at(int element, const std::string& event, long update) const {
    const auto rows = rows_.find({element, event});
    if (rows == rows_.end()) return "";
    auto it = rows->second.upper_bound(update);
    return it == rows->second.begin() ? "" : std::prev(it)->second;
  }

 private:
  std::map<std::pair<int, std::string>, std::map<long, std::string>> rows_;
};

// Frame labels and the updates they were taken at, from the plan.
std::vector<std::pair<std::string, long>> frames_of(const std::string& plan_path) {
  std::ifstream in(plan_path);
  std::vector<std::pair<std::string, long>> frames;
  long update = 0;
  for (std::string verb; in >> verb;) {
    std::string rest;
    std::getline(in, rest);
    std::istringstream words(rest);
    if (verb == "update") {
      long n = 0;
      words >> n;
      update += n;
    } else if (verb == "frame") {
      std::string label;
      words >> label;
      frames.emplace_back(label, update);
    }
  }
  return frames;
}

// The digit a drum at `value` shows whole, or -1 when it stands between two.
int digit_shown(double value) {
  const double whole = std::floor(value), part = value - whole;
  if (part > 0.2 && part < 0.8) return -1;
  return static_cast<int>(std::fmod(part < 0.5 ? whole : whole + 1, 10.0));
}

int read_window(const Picture& p, const Window& w) {
  static std::map<std::string, Picture> strips;
  auto [strip, added] = strips.try_emplace(w.strip);
  if (added) strip->second = read_bitmap8(std::string(BITMAP_DIR) + "/" + w.strip);
  return read_drum(p, w.x, w.y, w.width, w.height, strip->second, 1);
}

TEST(FlightFrames, ShowWhatTheTraceSays) {
  const std::string dir = std::string(FLIGHT_DIR);
  fs::remove_all(dir);
  const std::string command = std::string(PANELSIM) + " replay " + FLIGHT_SCENARIO + " -o " + dir +
                              " --module vq727_asi=" + ASI_MODULE + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const TraceReader trace(dir + "/trace.csv");
  const auto frames = frames_of(dir + "/plan.txt");
  ASSERT_EQ(frames.size(), 8u);

  int index = 0, lit_frames = 0, mach_frames = 0;
  for (const auto& [label, update] : frames) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", ++index);
    const std::string file = dir + "/frames/" + number + "_" + label + ".png";
    SCOPED_TRACE(file + " at update " + std::to_string(update));
    const Picture p = read_png(file);
    const bool lit = trace.at(LitFace, "visible", update) == "1";
    const Set& set = lit ? Lit : Plain;
    lit_frames += lit;

    const double direction = std::stod(trace.at(set.airspeed_needle, "direction", update));
    const double tip = brightest_direction(p, direction, 5, 88, 104, yellowness);
    EXPECT_NEAR(tip, direction, 1.5) << "the airspeed pointer";

    const std::pair<int, Window> drums[] = {
        {set.knots_units, KnotsUnits}, {set.knots_tens, KnotsTens}, {set.knots_hundreds, KnotsHundreds}};
    for (const auto& [element, window] : drums) {
      const int digit = digit_shown(std::stod(trace.at(element, "value", update)));
      if (digit >= 0) {
        EXPECT_EQ(read_window(p, window), digit) << "knots drum, element #" << element;
      }
    }
    if (trace.at(set.mach_cover, "visible", update) == "0") {
      ++mach_frames;
      const std::pair<int, Window> mach[] = {{set.mach_hundredths, MachHundredths}, {set.mach_tenths, MachTenths}};
      for (const auto& [element, window] : mach) {
        const int digit = digit_shown(std::stod(trace.at(element, "value", update)));
        if (digit >= 0) {
          EXPECT_EQ(read_window(p, window), digit) << "Mach drum, element #" << element;
        }
      }
    }
  }
  EXPECT_EQ(lit_frames, 2) << "cruise_lit and descent_lit";
  EXPECT_GE(mach_frames, 3) << "the Mach windows open above Mach 0.4";
}

}  // namespace
