// A replay against the one expected of it: its trace.csv and every frame (frames/NNNN_LABEL.png)
// beside those kept in a folder, as golden pictures. Frames are compared pixel by pixel, so a
// change in how PNG files are packed is no difference; the trace row by row.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "draw/rgba_image.h"

namespace panelsim {

struct FrameDifference {
  enum class Kind { Pixels, Size, NotDrawn, NotExpected };
  std::string name;  // NNNN_LABEL.png
  Kind kind = Kind::Pixels;
  long pixels = 0;                               // pixels that differ (Pixels)
  int left = 0, top = 0, right = 0, bottom = 0;  // the box around them, inclusive
  int expected_width = 0, expected_height = 0, now_width = 0, now_height = 0;
};

struct TraceRowDifference {
  long line = 0;              // from 1
  std::string expected, now;  // "" where that trace has no such row
};

struct ReplayComparison {
  static constexpr std::size_t MaxTraceRows = 5;  // the first differing rows kept for the report

  std::vector<FrameDifference> frames;    // in frame order
  std::vector<TraceRowDifference> trace;  // the first differing rows
  long differing_rows = 0, expected_rows = 0, now_rows = 0;

  bool equal() const { return frames.empty() && differing_rows == 0; }
};

// Compares the replay written in `now` with `expected`. Throws std::runtime_error ("PATH: what")
// when `expected` holds no trace.csv, or a picture cannot be read.
ReplayComparison compare_replay(const std::filesystem::path& expected, const std::filesystem::path& now);

// One line per differing frame, then the trace's count and its first differing rows.
std::vector<std::string> describe(const ReplayComparison& comparison);

// The changed pixels in magenta over a faded copy of `expected`; pixels that only one of the
// two pictures has count as changed.
RgbaImage difference_picture(const RgbaImage& expected, const RgbaImage& now);

// Makes `expected` hold the replay in `now`: its trace.csv and its frames, and no other frame. A
// frame already there with the same pixels is left as it is.
// Throws std::runtime_error ("PATH: what") when a file cannot be written.
void update_expected(const std::filesystem::path& now, const std::filesystem::path& expected);

// Frames are written as NNNN_LABEL.png, numbered in order with zero padding so that they sort.
bool is_frame_file(const std::filesystem::path& file);

}  // namespace panelsim
