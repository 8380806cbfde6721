/*
 * Compares a replay's output folder with a kept one, describes the result as text or as a picture,
 * and can bring the kept folder up to date. Both folders hold trace.csv and a frames folder, and
 * frames are matched by file name. Work goes from cheap to costly: names first, then file bytes,
 * and decoded pixels only when the bytes differ, so the same picture encoded in another way counts
 * as equal. Update follows the same rule and leaves such kept files untouched.
 */
#include "draw/expected_replay.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "core/output_file.h"
#include "draw/png_reader.h"

namespace panelsim {
namespace fs = std::filesystem;

namespace {

// Binary mode keeps any carriage return in the line on platforms that translate text, so a change
// of line endings shows as a difference. A newline at the end of the file adds no extra row.
std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::set<std::string> frame_names(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  // A folder that does not exist counts as one without frames, so a replay that drew nothing can
  // still be compared.
  if (!fs::is_directory(dir, ec)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && is_frame_file(entry.path())) names.insert(entry.path().filename().string());
  }
  return names;
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Unequal sizes settle it without reading. The error check also covers the case where both sizes
  // fail and compare equal as the same error value; the answer is then false.
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Where two pictures of one frame differ; kind Pixels with no pixels when they do not.
FrameDifference compare_frame(const std::string& name, const RgbaImage& expected, const RgbaImage& now) {
  FrameDifference d;
  d.name = name;
  d.expected_width = expected.width, d.expected_height = expected.height;
  d.now_width = now.width, d.now_height = now.height;
  // Pictures of different size are not compared pixel by pixel, so `pixels` and the box say
  // nothing for this kind.
  if (expected.width != now.width || expected.height != now.height) {
    d.kind = FrameDifference::Kind::Size;
    return d;
  }
  // The box starts inside out, so the first differing pixel sets all four sides. Differences at
  // (3, 5) and (7, 2) give x 3..7, y 2..5, both ends included. With no difference it stays inside
  // out, so `pixels` must be checked before the box is used.
  d.left = expected.width, d.top = expected.height, d.right = -1, d.bottom = -1;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.at(x, y) == now.at(x, y)) continue;
      ++d.pixels;
      d.left = std::min(d.left, x), d.right = std::max(d.right, x);
      d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
    }
  }
  return d;
}

void compare_traces(const fs::path& expected, const fs::path& now, ReplayComparison& out) {
  const std::vector<std::string> want = read_lines(expected), got = read_lines(now);
  out.expected_rows = static_cast<long>(want.size());
  out.now_rows = static_cast<long>(got.size());
  // Rows are paired by line number, with no attempt to realign: one row inserted near the top can
  // make every later row differ.
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string* a = i < want.size() ? &want[i] : nullptr;
    const std::string* b = i < got.size() ? &got[i] : nullptr;
    if (a && b && *a == *b) continue;
    ++out.differing_rows;
    // Counting goes on past the limit; only the rows kept for display are capped.
    if (out.trace.size() < ReplayComparison::MaxTraceRows) {
      // Line numbers start at 1, and an empty string stands for a row that one side lacks.
      out.trace.push_back({static_cast<long>(i + 1), a ? *a : "", b ? *b : ""});
    }
  }
}

std::string box_of(const FrameDifference& d) {
  return "x " + std::to_string(d.left) + ".." + std::to_string(d.right) + ", y " + std::to_string(d.top) + ".." +
         std::to_string(d.bottom);
}

// A frame kept whose pixels are the new one's: the same picture encoded otherwise (by another
// PNG encoder) is no change to write into the kept folder.
bool same_picture(const fs::path& kept, const fs::path& now) {
  std::error_code ec;
  if (!fs::is_regular_file(kept, ec)) return false;
  if (same_bytes(kept, now)) return true;
  try {
    // Two pictures count as the same only if the kind is still Pixels and the count is 0, since a
    // size mismatch also leaves the count at 0.
    const FrameDifference d = compare_frame({}, read_png(kept.string()), read_png(now.string()));
    return d.kind == FrameDifference::Kind::Pixels && d.pixels == 0;
  } catch (const PngError&) {
    return false;  // a kept file that is no picture is replaced
  }
}

std::string size_of(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool is_frame_file(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::size_t digits = name.find_first_not_of("0123456789");
  // Accepts one or more digits, then an underscore, with the extension .png: "12_a.png" passes,
  // while "_a.png" and "12.png" do not.
  return digits != std::string::npos && digits > 0 && name[digits] == '_' && file.extension() == ".png";
}

ReplayComparison compare_replay(const fs::path& expected, const fs::path& now) {
  ReplayComparison out;
  std::error_code ec;
  // Checked before anything is read, so that a kept folder not yet made gives advice on making it
  // instead of a plain read error.
  if (!fs::is_regular_file(expected / "trace.csv", ec)) {
    throw std::runtime_error((expected / "trace.csv").string() +
                             ": no expected trace; make the folder with --update (after checking the replay's frames)");
  }
  compare_traces(expected / "trace.csv", now / "trace.csv", out);
  const std::set<std::string> want = frame_names(expected / "frames"), got = frame_names(now / "frames");
  // The union of both sets visits each name once, in sorted order, so the result does not depend
  // on the order in which the folder is listed.
  std::set<std::string> all = want;
  all.insert(got.begin(), got.end());
  for (const std::string& name : all) {
    FrameDifference d;
    d.name = name;
    if (!got.count(name)) {
      d.kind = FrameDifference::Kind::NotDrawn;
    } else if (!want.count(name)) {
      d.kind = FrameDifference::Kind::NotExpected;
    } else if (same_bytes(expected / "frames" / name, now / "frames" / name)) {
      continue;
    } else {
      // Replaces the whole record, name included. A picture that cannot be decoded throws out of
      // the comparison here, whereas same_picture turns that error into "not the same".
      d = compare_frame(name, read_png((expected / "frames" / name).string()),
                        read_png((now / "frames" / name).string()));
      if (d.kind == FrameDifference::Kind::Pixels && d.pixels == 0) continue;
    }
    out.frames.push_back(d);
  }
  return out;
}

std::vector<std::string> describe(const ReplayComparison& c) {
  std::vector<std::string> lines;
  for (const FrameDifference& d : c.frames) {
    std::string line = "frames/" + d.name + ": ";
    switch (d.kind) {
      case FrameDifference::Kind::Pixels:
        line += std::to_string(d.pixels) + " pixel" + (d.pixels == 1 ? "" : "s") + " differ, in " + box_of(d);
        break;
      case FrameDifference::Kind::Size:
        line +=
            size_of(d.now_width, d.now_height) + " now, " + size_of(d.expected_width, d.expected_height) + " expected";
        break;
      case FrameDifference::Kind::NotDrawn:
        line += "expected, not drawn now";
        break;
      case FrameDifference::Kind::NotExpected:
        line += "drawn now, not expected";
        break;
    }
    lines.push_back(line);
  }
  if (c.differing_rows > 0) {
    lines.push_back("trace.csv: " + std::to_string(c.differing_rows) + " of " +
                    std::to_string(std::max(c.expected_rows, c.now_rows)) + " rows differ (" +
                    std::to_string(c.expected_rows) + " expected, " + std::to_string(c.now_rows) + " now); the first:");
    for (const TraceRowDifference& row : c.trace) {
      const std::string at = "trace.csv:" + std::to_string(row.line) + ": ";
      lines.push_back(at + "expected " + (row.expected.empty() ? "(no row)" : row.expected));
      lines.push_back(at + "now      " + (row.now.empty() ? "(no row)" : row.now));
    }
  }
  return lines;
}

RgbaImage difference_picture(const RgbaImage& expected, const RgbaImage& now) {
  const int w = std::max(expected.width, now.width), h = std::max(expected.height, now.height);
  // Starts all magenta, and the loop paints over only the pixels that match. Areas covered by just
  // one of two unequal pictures therefore stay magenta.
  RgbaImage out(w, h, rgba(255, 0, 255));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!expected.contains(x, y) || !now.contains(x, y) || expected.at(x, y) != now.at(x, y)) continue;
      const Rgba p = expected.at(x, y);
      // A quarter of the picture's grey over a mid grey: the unchanged scene, faint.
      const std::uint32_t grey = (red_of(p) * 3 + green_of(p) * 6 + blue_of(p)) / 10;
      // The result lies between 96 for black and 96 + 63 = 159 for white, so unchanged parts stay
      // grey and cannot be taken for magenta.
      const std::uint32_t faded = 96 + grey / 4;
      out.at(x, y) = rgba(faded, faded, faded);
    }
  }
  return out;
}

// The new trace and frames are written before stale frames are removed, so a failure while copying
// leaves old frames in place. Files already replaced by then stay replaced: each file is handled
// on its own, not the folder as a whole.
void update_expected(const fs::path& now, const fs::path& expected) {
  std::error_code ec;
  fs::create_directories(expected / "frames", ec);
  if (ec) throw std::runtime_error((expected / "frames").string() + ": cannot make the folder: " + ec.message());
  // Each file whole (a full disk leaves the one before), then the frames this replay no longer draws go.
  auto copy = [](const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error(from.string() + ": cannot be read");
    write_whole_file(to.string(), std::string(std::istreambuf_iterator<char>(in), {}));
  };
  copy(now / "trace.csv", expected / "trace.csv");
  const std::set<std::string> drawn = frame_names(now / "frames");
  for (const std::string& name : drawn) {
    if (!same_picture(expected / "frames" / name, now / "frames" / name))
      copy(now / "frames" / name, expected / "frames" / name);
  }
  // frame_names returns a finished set, so removing files does not disturb a directory listing in
  // progress. It holds only names that is_frame_file accepts, so other files in the folder are
  // left alone.
  for (const std::string& name : frame_names(expected / "frames")) {
    if (drawn.count(name)) continue;
    fs::remove(expected / "frames" / name, ec);
    if (ec) throw std::runtime_error((expected / "frames" / name).string() + ": " + ec.message());
  }
}

}  // namespace panelsim
