// check on a table of small panels, each with the slips it holds. Modules and bitmaps are read
// by stand-ins (files on disk are found, their contents are the stand-ins' business).
#include "panel_cfg/panel_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace panelsim {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder of one-byte files. Only their presence matters, because the two
// readers passed to check_panel decide from the file's name what a module or bitmap holds.
class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    // Clearing it first removes what an earlier process with the same id may have left behind.
    root_ = fs::temp_directory_path() / ("panel_check_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const char* f : {"a.so", "b.so", "pair.so", "broken.so", "vq727_asi.so", "day.bmp", "deep.bmp"})
      std::ofstream(root_ / f) << "x";
  }
  void TearDown() override { fs::remove_all(root_); }

  // The findings for `text`, each "LINE: what", and the summary.
  std::vector<std::string> findings(const std::string& text, std::string* summary = nullptr) {
    // This file is never written: the text is parsed from memory, and the path only tells the
    // check which folder to search and what its findings begin with.
    const std::string path = (root_ / "panel.cfg").string();
    const ModuleReader modules = [](const std::string& file, const std::string& gauge) {
      const std::string name = fs::path(file).stem().string();
      if (name == "broken") return ModuleFacts{{}, 0, 0, "the install routine faulted"};
      // pair holds two gauges of their own sizes; the others one, named as the file.
      if (name == "pair")
        return gauge == "lamp" ? ModuleFacts{{"face", "lamp"}, 30, 20, ""} : ModuleFacts{{"face", "lamp"}, 50, 40, ""};
      return ModuleFacts{{name}, 50, 40, ""};
    };
    const BitmapReader bitmaps = [](const std::string& file) {
      if (fs::path(file).stem() == "deep") return BitmapFacts{{}, "16 bits per pixel, 8 or 24 expected"};
      return BitmapFacts{{200, 100}, ""};
    };
    const PanelCheck check = check_panel(parse_panel_config(text, path), {}, modules, bitmaps);
    if (summary) *summary = check.summary("panel.cfg");
    std::vector<std::string> out;
    // Drops the path and the colon after it, so the expected texts can start at the line number.
    for (const std::string& f : check.findings) out.push_back(f.substr(path.size() + 1));
    return out;
  }

  fs::path root_;
};

// Compares the whole list of findings, so an extra one fails a case just as a missing one does,
// and their order counts too.
TEST_F(Check, EachSlipIsOneLineNamingWhereItIs) {
  const std::string titled = "[Window Titles]\nwindow00=Main\n[Window00]\nfile=day.bmp\n";  // 200 x 100
  struct Case {
    std::string text;
    std::vector<std::string> findings;
  };
  // The boxes are chosen by arithmetic. A gauge of 50 x 40 at x 190 ends at 240, past 200, and one
  // at y 100 starts right on the lower edge, so none of it shows. The gauge at 40,30 with width 25
  // gets height 20 to keep its aspect, and covers the first gauge's last 10 pixels each way.
  // pair!lamp is reported as 30 x 20, which shows that the size asked for is that of the named
  // gauge and not of the module's first.
  const Case cases[] = {
      {titled + "gauge00=a!a, 0, 0\ngauge01=b!b, 60, 0, 100, 50\n", {}},
      {titled + "gauge00=a!a, 190, 20\n",
       {"5: gauge00: its box 190,20 50 x 40 reaches past the window's 200 x 100: the edge cuts it off"}},
      {titled + "gauge00=a!a, 0, 100\n",
       {"5: gauge00: its box 0,100 50 x 40 lies outside the window's 200 x 100: it is never seen"}},
      {titled + "gauge00=a!a, 0, 0\ngauge01=b!b, 40, 30, 25\n",
       {"6: gauge01 overlaps gauge00 (line 5) by 10 x 10 pixels: it is drawn over it"}},
      {titled + "gauge00=a!b, 0, 0\n",
       {"5: gauge00: module a (" + (root_ / "a.so").string() + ") holds gauge a, not b; write a!a"}},
      {titled + "gauge00=pair!face, 0, 0\ngauge01=pair!lamp, 60, 0\n", {}},
      {titled + "gauge00=pair!lamp, 180, 0\n",
       {"5: gauge00: its box 180,0 30 x 20 reaches past the window's 200 x 100: the edge cuts it off"}},
      {titled + "gauge00=pair!lamps, 0, 0\n",
       {"5: gauge00: module pair (" + (root_ / "pair.so").string() +
        ") holds no gauge lamps (its gauges: face, lamp); write one of them after !"}},
      {titled + "gauge00=broken!broken, 0, 0\n",
       {"5: gauge00: module broken (" + (root_ / "broken.so").string() +
        ") does not load: the install routine faulted"}},
      {titled + "gauge00=absent!absent, 0, 0\n", {"5: gauge00: no module absent (searched: " + root_.string() + ")"}},
      {"[Window Titles]\nwindow00=Main\n[Window00]\nfile=deep.bmp\ngauge00=a!a, 0, 0\n",
       {"4: file: " + (root_ / "deep.bmp").string() +
        ": 16 bits per pixel, 8 or 24 expected; the simulator cannot show it"}},
      {"[Window Titles]\nwindow00=Main\nwindow01=Radios\n[Window00]\ngauge00=a!a, 0, 0\n[Window02]\ngauge00=b!b, 0, "
       "0\n",
       {"3: window01=Radios has no [Window01] section: the Views menu offers a window that does not open",
        "6: [Window02] has no title in [Window Titles]: the Views menu does not list it"}},
      {titled + "gauge00=a!a, 0, 0\ngauge02=b!b, 60, 0\ngauge00=b!b, 60, 0\n",
       {"6: gauge02 comes after a missing gauge01: the simulator stops reading gauges at the first missing number and "
        "shows not this one; renumber from gauge01",
        "7: gauge00 is given twice in this section (first at line 5); the simulator reads the first"}},
      {titled + "gauge00=vq727_asi!vq727_asi, 0, 0\ngauge01=vq727_omi!vq727_omi, 60, 0, 20, 20\n",
       {"6: gauge01: no module vq727_omi (searched: " + root_.string() + ")",
        "6: the pack is installed in part: vq727_asi is there, vq727_omi not; copy every file of the pack's "
        "Gauges folder"}},
  };
  // The panel text is printed on failure, as the cases have no names.
  for (const Case& c : cases) EXPECT_EQ(findings(c.text), c.findings) << c.text;
}

TEST_F(Check, TheSummaryCountsWindowsGaugesAndFindings) {
  std::string summary;
  // With no bitmap the window takes its 100 x 100 from size_mm. The single gauge fits inside it,
  // so the summary says clean and uses the singular for both counts.
  findings("[Window Titles]\nwindow00=Main\n[Window00]\nsize_mm=100,100\ngauge00=a!a, 0, 0\n", &summary);
  EXPECT_EQ(summary, "check: panel.cfg: clean (1 window, 1 gauge)");
  findings(
      "[Window Titles]\nwindow00=Main\n[Window00]\nsize_mm=100,100\ngauge00=a!a, 0, 0\ngauge01=b!b, 40, 30\n"
      "gauge02=b!b, 70, 70\n",
      &summary);
  // gauge01 covers 40,30 to 90,70 and overlaps gauge00 by 10 x 10. gauge02 starts at 70,70 and
  // ends at 120,110, past the window's edge. It only touches gauge01 at y 70, which is no overlap,
  // so the findings are two and not three.
  EXPECT_EQ(summary, "check: panel.cfg: 2 findings (1 window, 3 gauges)");
}

}  // namespace
}  // namespace panelsim
