// Pictures of the gauge drawn by panelsim, plain and lit, checked by pixel: the airspeed
// pointer lies on the 250 mark, and the windows read the speed and the Mach number.
// The pictures stay in the test's output folder for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture_reading.h"

namespace {

using namespace asi_picture;

const std::string Pictures = PICTURE_DIR;

Picture render(const std::string& name, const std::vector<std::string>& sets, int updates) {
  std::filesystem::create_directories(Pictures);
  const std::string out = Pictures + "/" + name + ".png";
  std::string command = std::string(PANELSIM) + " render " + ASI_MODULE;
  for (const std::string& s : sets) command += " --set " + s;
  command += " --updates " + std::to_string(updates) + " -o " + out;
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  std::printf("picture: %s\n", out.c_str());
  return read_png(out);
}

const double Mark250 = direction_of(43, 216);  // the scale table's point for 250 knots

struct View {
  const char* name;
  const char* light;
};

class Pictured : public ::testing::TestWithParam<View> {};

TEST_P(Pictured, PointerOnTheMarkAndWindowsReadTheValues) {
  const View v = GetParam();
  const Picture p = render(std::string("asi_250kt_m082_") + v.name,
                           {"61=250", "64=16793.6", "63=44800", std::string("Light=") + v.light}, 60);
  ASSERT_EQ(p.width, 272);
  ASSERT_EQ(p.height, 270);
  // The yellow tip of the pointer and the white (or cream) 250 mark beyond it.
  const double tip = brightest_direction(p, Mark250, 12, 88, 104, yellowness);
  const double mark = brightest_direction(p, Mark250, 3, 108, 117, lightness);
  std::printf("%s: pointer tip at %.2f degrees, 250 mark at %.2f, scale point at %.2f\n", v.name, tip, mark, Mark250);
  EXPECT_NEAR(tip, Mark250, 1.0);
  EXPECT_NEAR(mark, Mark250, 1.0);
  EXPECT_GT(yellowness(along(p, tip, 96)), 80) << "the tip is yellow";
  EXPECT_EQ(read_windows(p), "250 .82");
}

TEST_P(Pictured, OtherReadings) {
  const View v = GetParam();
  struct Reading {
    const char* knots;
    const char* mach;
    const char* shows;
  };
  for (const Reading& r : {Reading{"123", "16896", "123 .82"}, Reading{"309", "20480", "309 .90"}}) {
    const Picture p =
        render(std::string("asi_") + r.knots + "kt_" + v.name,
               {std::string("61=") + r.knots, std::string("64=") + r.mach, std::string("Light=") + v.light}, 60);
    EXPECT_EQ(read_windows(p), r.shows);
  }
}

INSTANTIATE_TEST_SUITE_P(Asi, Pictured, ::testing::Values(View{"plain", "0"}, View{"lit", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
