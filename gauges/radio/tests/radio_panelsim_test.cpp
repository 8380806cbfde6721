// Both radio heads in panelsim: pictures with the two lines in red, centred in their boxes
// inside the display; and a replay in which the knob tunes, the button swaps, and the upper
// line follows the simulator one update later.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "radio_layout.h"

namespace {

namespace layout = radio::layout;

// Pixels are stored row by row, four bytes each with no padding: at width 10, at(3, 2) starts at
// byte (2 * 10 + 3) * 4 = 92. There is no bounds check, so callers must stay inside width and
// height. A picture of 0 by 0 stands for a failed read.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Picture read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return p;
  // The format has to be set before the next line, because PNG_IMAGE_SIZE computes the buffer size
  // from it.
  image.format = PNG_FORMAT_RGBA;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows, which is the layout Picture::at relies
  // on.
  if (png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr) == 0) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// The name becomes the output file, so two cases sharing one would overwrite each other's picture.
Picture render(const std::string& module, const std::string& sets, const std::string& name) {
  const std::string out = std::string(RADIO_OUTPUT_DIR) + "/" + name + ".png";
  const std::string command = std::string(PANELSIM) + " render " + module + " " + sets + " --updates 2 -o " + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_png(out);
}

// Alpha is ignored and the limits are strict, so dim pixels, such as the soft edges of a glyph, do
// not count as red.
bool red(const std::uint8_t* p) { return p[0] > 128 && p[1] < 80 && p[2] < 80; }
// The right and bottom edges are exclusive: x 10 with width 5 covers 10 to 14.
bool inside(const layout::Box& b, int x, int y) {
  return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

// Inclusive bounds of the red pixels. They start inverted, so the first pixel found sets all four;
// with no pixel, right and bottom stay at -1.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int pixels = 0;
};

// Reads every pixel of the box unchecked, so the box must lie wholly within the picture.
Ink red_ink(const Picture& p, const layout::Box& b) {
  Ink ink;
  for (int y = b.y; y < b.y + b.height; ++y) {
    for (int x = b.x; x < b.x + b.width; ++x) {
      if (!red(p.at(x, y))) continue;
      ++ink.pixels;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

void expect_centred_line(const Picture& p, const layout::Box& box) {
  const Ink ink = red_ink(p, box);
  // Stops here when there is too little ink, since the bounds of an empty Ink would make the
  // centring checks meaningless.
  ASSERT_GT(ink.pixels, 200) << "a red line of text in the box at y " << box.y;
  // The - 1 gives the middle of the covered pixels: x 10 with width 5 spans 10 to 14, so its
  // centre is 12, matching the inclusive ink bounds.
  const double box_centre_x = box.x + (box.width - 1) / 2.0, box_centre_y = box.y + (box.height - 1) / 2.0;
  EXPECT_NEAR((ink.left + ink.right) / 2.0, box_centre_x, 1.5);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, box_centre_y, 2.5);
  EXPECT_GT(ink.right - ink.left, 60) << "six monospaced characters";
  // Strict on both sides, so at least one column free of red must remain at each edge; clipped
  // text would reach the edge column.
  EXPECT_GT(ink.left, box.x) << "not cut at the box's edge";
  EXPECT_LT(ink.right, box.x + box.width - 1);
}

struct Case {
  const char* module;
  const char* sets;
  const char* name;
};

class RadioPicture : public ::testing::TestWithParam<Case> {};

// The codes hold the digits after the leading 1: 0x0800 is 108.00 and 0x1795 is 117.95. The name
// serves as both test suffix and picture file name.
INSTANTIATE_TEST_SUITE_P(BothReceivers, RadioPicture,
                         ::testing::Values(Case{RADIO_NAV1_MODULE, "--set 24=0x0800", "nav1"},
                                           Case{RADIO_NAV2_MODULE, "--set 27=0x1795", "nav2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RadioPicture, BothLinesRedAndCentredInsideTheDisplay) {
  const Picture p = render(GetParam().module, GetParam().sets, GetParam().name);
  // These must be assertions that stop the test: a failed read gives 0 by 0, and the box scans
  // would then index an empty buffer.
  ASSERT_EQ(p.width, layout::FaceWidth);
  ASSERT_EQ(p.height, layout::FaceHeight);
  // A fatal failure inside the helper returns only from the helper, so the standby line is still
  // checked.
  expect_centred_line(p, layout::ActiveTextBox);
  expect_centred_line(p, layout::StandbyTextBox);
  // No red anywhere in the display but in the two boxes.
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (inside(layout::DisplayFrame, x, y) && !inside(layout::ActiveTextBox, x, y) &&
          !inside(layout::StandbyTextBox, x, y)) {
        // Ends the test at the first stray pixel instead of reporting each one.
        ASSERT_FALSE(red(p.at(x, y))) << x << "," << y;
      }
    }
  }
}

// Returns the text and key rows in file order. If the trace cannot be opened the loop never runs
// and the result is empty, which the caller asserts against.
std::vector<std::string> replay_trace() {
  const std::string dir = std::string(RADIO_OUTPUT_DIR) + "/replay";
  const std::string command = std::string(PANELSIM) + " replay " + RADIO_SCENARIO + " -o " + dir +
                              " --module muor_radio_nav1=" + RADIO_NAV1_MODULE +
                              " --module muor_radio_nav2=" + RADIO_NAV2_MODULE;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir + "/trace.csv");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    // The commas on both sides match a whole field, not the word inside a longer value.
    if (line.find(",text,") != std::string::npos || line.find(",key,") != std::string::npos) rows.push_back(line);
  }
  return rows;
}

// Rows that must follow each other, in this order, among the trace's text and key rows.
void expect_in_order(const std::vector<std::string>& rows, const std::vector<std::string>& expected) {
  // The position only moves forward, so unrelated rows may lie between expected ones, but a row
  // found only before its predecessor's match counts as missing.
  size_t at = 0;
  for (const std::string& want : expected) {
    while (at < rows.size() && rows[at] != want) ++at;
    ASSERT_LT(at, rows.size()) << "missing, or out of order: " << want;
  }
}

TEST(RadioReplay, ClicksTuneAndSwapAndTheUpperLineFollowsTheSimulator) {
  const std::vector<std::string> rows = replay_trace();
  ASSERT_FALSE(rows.empty());
  // Key rows give the code in decimal: 4752 is 0x1290, the 112.90 that nav1 showed on its lower
  // line at 15. The swap at 21 puts 108.00 on that line at 22.
  expect_in_order(rows, {
                            "1,nav1,1,text,108,108.00", "1,nav1,2,text,111.7,111.70", "1,nav2,2,text,114.5,114.50",
                            "4,nav1,2,text,112.7,112.70",   // whole megahertz up
                            "5,nav1,2,text,112.75,112.75",  // fraction up: one step at the press
                            "13,nav1,2,text,112.8,112.80",  // held half a second: repeats
                            "15,nav1,2,text,112.9,112.90",
                            "19,nav2,2,text,113.45,113.45",  // whole down, fraction down
                            "21,nav1,1,text,108,108.00",
                            "21,nav1,,key,4752,0x100AC nav1_swap",  // 0x1290
                            "22,nav1,1,text,112.9,112.90",          // reported back through variable 24
                            "22,nav1,2,text,108,108.00",
                            "23,nav2,,key,4933,0x100AD nav2_swap",  // 0x1345
                            "23,nav2,,key,5680,0x100AD nav2_swap",  // second swap before a refresh: 0x1630
                            "24,nav2,1,text,116.3,116.30",          // both lines the former active frequency
                            "24,nav2,2,text,116.3,116.30",
                            "27,nav1,2,text,117,117.00",  // 108.00 down a megahertz wraps to the top
                        });
}

}  // namespace
