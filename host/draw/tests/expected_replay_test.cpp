// A replay against the one expected of it: small folders of frames and traces, made here, with
// one thing changed at a time.
#include "draw/expected_replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/temp_folder.h"
#include "draw/diff_page.h"
#include "draw/png_writer.h"

namespace {

using panelsim::FrameDifference;
using panelsim::rgba;
using panelsim::RgbaImage;
namespace fs = std::filesystem;

// The face has a little more blue than red, so equal red and blue in a difference picture show
// that its tint is gone.
constexpr panelsim::Rgba Face = rgba(24, 24, 28);
constexpr panelsim::Rgba Mark = rgba(240, 240, 240);

// A 40 x 30 dial face with a 3 x 3 mark whose corner is at (x, y).
RgbaImage dial_with_mark(int x, int y) {
  // The mark must fit inside the picture, x up to 37 and y up to 27, because at() does not check
  // its coordinates.
  RgbaImage image(40, 30, Face);
  for (int dy = 0; dy < 3; ++dy) {
    for (int dx = 0; dx < 3; ++dx) image.at(x + dx, y + dy) = Mark;
  }
  return image;
}

const char* const Trace =
    "update,gauge,element,event,value,detail\n"
    "0,vsi,0,element,static image,bitmap 256\n"
    "1,vsi,1,value,1500,needle\n"
    "1,vsi,1,direction,322.500,\n";

// Reads in binary so that PNG files can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sets up two equal replays, `expected` and `now`, in a fresh folder before each test. A test then
// changes one side and compares, so any difference reported comes from that change.
class ExpectedReplay : public ::testing::Test {
 protected:
  // A folder of the process's own: other builds and runs test at the same time.
  void SetUp() override {
    // Held by pointer because the folder is made here and not when the fixture is constructed; it
    // has to outlive the test's use of `root`.
    folder = std::make_unique<panelsim::TempFolder>(::testing::TempDir(), "expected_replay");
    root = folder->path();
    write_replay(expected, {{"0001_level.png", dial_with_mark(10, 10)}, {"0002_climb.png", dial_with_mark(20, 5)}});
    write_replay(now, {{"0001_level.png", dial_with_mark(10, 10)}, {"0002_climb.png", dial_with_mark(20, 5)}});
  }
  // Writes over the trace and the frames named, and leaves other frames in the folder alone. A
  // test can thus replace one frame by passing just that one, but leaving out `trace` puts the
  // standard trace back.
  void write_replay(const std::string& name, const std::vector<std::pair<std::string, RgbaImage>>& frames,
                    const std::string& trace = Trace) {
    fs::create_directories(root / name / "frames");
    // The temporary stream closes at the end of the statement, so the trace is complete before
    // anything reads it.
    std::ofstream(root / name / "trace.csv", std::ios::binary) << trace;
    for (const auto& [file, image] : frames) panelsim::write_png((root / name / "frames" / file).string(), image);
  }
  panelsim::ReplayComparison compare() { return panelsim::compare_replay(root / expected, root / now); }

  std::unique_ptr<panelsim::TempFolder> folder;
  fs::path root;
  const std::string expected = "expected", now = "now";
};

TEST_F(ExpectedReplay, TheSameReplayIsAsExpectedEvenPackedDifferently) {
  // The same pixels under another compression setting: the comparison has to look at decoded
  // pictures, not at file bytes.
  panelsim::write_png((root / now / "frames" / "0001_level.png").string(), dial_with_mark(10, 10),
                      panelsim::PngCompression::Fast);
  const auto c = compare();
  EXPECT_TRUE(c.equal());
  EXPECT_TRUE(panelsim::describe(c).empty());
}

TEST_F(ExpectedReplay, AMovedMarkIsEveryPixelItLeftAndEveryPixelItCovers) {
  write_replay(now, {{"0002_climb.png", dial_with_mark(24, 6)}});
  const auto c = compare();
  // An assertion, since frames[0] is read next and an empty list would make that undefined. The
  // size of 1 also shows that the unchanged 0001_level.png is not listed.
  ASSERT_EQ(c.frames.size(), 1u);
  const FrameDifference& d = c.frames[0];
  EXPECT_EQ(d.kind, FrameDifference::Kind::Pixels);
  // 3 x 3 at (20, 5) and at (24, 6): 9 pixels left bare, 9 covered, none shared.
  EXPECT_EQ(d.pixels, 18);
  // The bounds are inclusive and span both marks: x from 20 to 24 + 2 = 26, y from 5 to 6 + 2 = 8.
  EXPECT_EQ(d.left, 20);
  EXPECT_EQ(d.top, 5);
  EXPECT_EQ(d.right, 26);
  EXPECT_EQ(d.bottom, 8);
  EXPECT_EQ(panelsim::describe(c),
            std::vector<std::string>{"frames/0002_climb.png: 18 pixels differ, in x 20..26, y 5..8"});
}

TEST_F(ExpectedReplay, FramesMissingAddedOrResizedAreEachALine) {
  fs::remove(root / now / "frames" / "0001_level.png");
  // One row taller than expected, so the sizes are reported instead of a pixel count.
  // 0001_level.png stays absent because this call does not name it.
  write_replay(now, {{"0002_climb.png", RgbaImage(40, 31, Face)}, {"0003_extra.png", dial_with_mark(0, 0)}});
  EXPECT_EQ(panelsim::describe(compare()), (std::vector<std::string>{
                                               "frames/0001_level.png: expected, not drawn now",
                                               "frames/0002_climb.png: 40x31 now, 40x30 expected",
                                               "frames/0003_extra.png: drawn now, not expected",
                                           }));
}

TEST_F(ExpectedReplay, TraceRowsThatDifferAreCountedAndTheFirstShown) {
  // No frames are passed, so the pictures stay equal and the trace alone differs: one row has 1600
  // for 1500, and the last row is missing.
  write_replay(now, {},
               "update,gauge,element,event,value,detail\n0,vsi,0,element,static image,bitmap 256\n"
               "1,vsi,1,value,1600,needle\n");
  const auto c = compare();
  // A row present on one side alone counts as differing, so the changed row and the missing one
  // make 2.
  EXPECT_EQ(c.differing_rows, 2);
  EXPECT_EQ(panelsim::describe(c), (std::vector<std::string>{
                                       "trace.csv: 2 of 4 rows differ (4 expected, 3 now); the first:",
                                       "trace.csv:3: expected 1,vsi,1,value,1500,needle",
                                       "trace.csv:3: now      1,vsi,1,value,1600,needle",
                                       "trace.csv:4: expected 1,vsi,1,direction,322.500,",
                                       "trace.csv:4: now      (no row)",
                                   }));
}

TEST_F(ExpectedReplay, AnExpectedFolderWithoutATraceSaysHowToMakeOne) {
  fs::remove(root / expected / "trace.csv");
  try {
    compare();
    // FAIL leaves the test at once; reaching it means compare() accepted a folder without a trace.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("--update"), std::string::npos) << e.what();
  }
}

TEST_F(ExpectedReplay, TheDifferencePictureShowsChangedPixelsInMagentaOverTheFadedFrame) {
  const RgbaImage diff = panelsim::difference_picture(dial_with_mark(20, 5), dial_with_mark(24, 6));
  EXPECT_EQ(diff.at(20, 5), rgba(255, 0, 255));  // left bare
  // The mark at (24, 6) reaches to (26, 8), its bottom right pixel.
  EXPECT_EQ(diff.at(26, 8), rgba(255, 0, 255));  // covered
  // Unchanged pixels are the expected frame in faint grey: a mark stays lighter than the face.
  RgbaImage changed_corner = dial_with_mark(20, 5);
  // One changed corner pixel leaves the mark itself the same in both pictures, so its faded look
  // can be checked.
  changed_corner.at(0, 0) = Mark;
  const RgbaImage faint = panelsim::difference_picture(dial_with_mark(20, 5), changed_corner);
  // One channel is enough to compare brightness, as red, green and blue are equal in a grey.
  const auto grey = [](panelsim::Rgba p) { return panelsim::red_of(p); };
  EXPECT_EQ(faint.at(0, 0), rgba(255, 0, 255));
  // (21, 6) lies in the mark at (20, 5), and (5, 5) on the bare face.
  EXPECT_GT(grey(faint.at(21, 6)), grey(faint.at(5, 5)));
  EXPECT_NE(faint.at(5, 5), Face);
  EXPECT_EQ(panelsim::red_of(faint.at(5, 5)), panelsim::blue_of(faint.at(5, 5))) << "grey, not magenta";
}

TEST_F(ExpectedReplay, ThePageHoldsExpectedNowAndDifferenceForEachDifferingFrameAndTheRows) {
  // Changes one frame and one trace value, 1500 to 1600, so the page has one picture set and one
  // differing row to show.
  write_replay(now, {{"0002_climb.png", dial_with_mark(24, 6)}},
               std::string(Trace).replace(std::string(Trace).find("1500"), 4, "1600"));
  const std::string page = panelsim::diff_page(compare(), root / expected, root / now, "replay <vsi>");
  // The title passed in contains angle brackets, which must arrive escaped or the browser would
  // take them for a tag.
  EXPECT_NE(page.find("<title>replay &lt;vsi&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("frames/0002_climb.png"), std::string::npos);
  EXPECT_EQ(page.find("frames/0001_level.png"), std::string::npos) << "an equal frame is left out";
  for (const char* caption : {">expected<", ">now<", ">difference<"}) {
    EXPECT_NE(page.find(caption), std::string::npos) << caption;
  }
  // The highlight goes round the changed value alone, not the whole row.
  EXPECT_NE(page.find("<mark>1500</mark>"), std::string::npos);
  EXPECT_NE(page.find("<mark>1600</mark>"), std::string::npos);
}

TEST_F(ExpectedReplay, UpdateKeepsTheReplayAndDropsFramesItNoLongerDraws) {
  // A frame that exists on the expected side alone; the update has to delete it, or the comparison
  // would report it as not drawn now.
  write_replay(expected, {{"0009_old.png", dial_with_mark(0, 0)}});
  write_replay(now, {{"0002_climb.png", dial_with_mark(24, 6)}});
  std::ofstream(root / expected / "README") << "kept\n";
  // The new replay comes first and the folder to bring up to date second, the reverse of
  // compare_replay's order. Swapped, the call would overwrite the new replay with the old.
  panelsim::update_expected(root / now, root / expected);
  EXPECT_TRUE(compare().equal());
  EXPECT_FALSE(fs::exists(root / expected / "frames" / "0009_old.png"));
  EXPECT_TRUE(fs::exists(root / expected / "README")) << "only the replay's own files are touched";
}

// A gauge developer's --update of a replay that draws as before leaves the kept frames' files
// as they are, though this host's encoder packs the same pixels into other bytes.
TEST_F(ExpectedReplay, UpdateLeavesAFrameOfTheSamePixelsAsItWas) {
  const fs::path kept = root / expected / "frames" / "0001_level.png";
  // Repacks the expected frame with the fast setting, so its bytes differ from those in `now`
  // while its pixels do not.
  panelsim::write_png(kept.string(), dial_with_mark(10, 10), panelsim::PngCompression::Fast);
  const std::string bytes = file_text(kept);
  // If both settings gave the same bytes, copying the file would go unnoticed and the check below
  // would prove nothing.
  ASSERT_NE(bytes, file_text(root / now / "frames" / "0001_level.png")) << "the fixture needs other bytes";
  // An expected frame that cannot be decoded has no pixels to compare. The update must replace it
  // rather than stop with an error.
  std::ofstream(root / expected / "frames" / "0002_climb.png", std::ios::binary) << "no picture";
  write_replay(now, {{"0002_climb.png", dial_with_mark(24, 6)}});
  panelsim::update_expected(root / now, root / expected);
  // Unchanged bytes show that the file was not rewritten from `now`, which holds the other
  // packing.
  EXPECT_EQ(file_text(kept), bytes);
  EXPECT_EQ(file_text(root / expected / "frames" / "0002_climb.png"),
            file_text(root / now / "frames" / "0002_climb.png"))
      << "a changed frame, or a kept file that is no picture, is written";
  EXPECT_TRUE(compare().equal());
}

}  // namespace
