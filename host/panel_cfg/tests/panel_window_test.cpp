/*
 * Checks how a panel window's gauge lines and bitmap are matched to files on disk, and what is
 * reported when no match exists. Each test parses its config from a string, lays out one window
 * against a small temporary folder tree, and compares the paths and warnings that come back. The
 * tree is rebuilt before each test and removed after it, so no test depends on another's files.
 */
#include "panel_cfg/panel_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "panel_cfg/panel_files.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;

// An aircraft folder with a panel folder and a simulator Gauges folder, files empty.
class PanelFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart; the removal below clears a folder left by an
    // earlier process with the same id.
    root_ = fs::temp_directory_path() / ("panel_window_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* f : {"panel/Main.BMP", "panel/panel/night.bmp", "panel/local_gauge.so", "Gauges/VQ727_ASI.GAU",
                          "Gauges/vq727_asi.so", "Gauges/local_gauge.so", "Gauges/twin.so", "Gauges/sub/deep.so",
                          "Shared Gauges/Fuel Panel.GAU"}) {
      fs::create_directories((root_ / f).parent_path());
      // One byte is enough: layout looks files up by name and does not decode the bitmap, so
      // main.bmp gives no warning here.
      std::ofstream(root_ / f) << "x";
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string panel() const { return (root_ / "panel").string(); }
  std::string gauges() const { return (root_ / "Gauges").string(); }

  PanelWindowLayout lay_out(const std::string& text, int window = 0) {
    // No panel.cfg is written to disk. The path passed here only sets the folder the search starts
    // from and the prefix of error messages.
    return lay_out_window(parse_panel_config(text, panel() + "/panel.cfg"), window, {gauges()});
  }
  std::string error_of(const std::string& text, int window = 0) {
    try {
      lay_out(text, window);
    } catch (const PanelConfigError& e) {
      return e.what();
    }
    // Returned when nothing was thrown, so a missing error fails the caller's string comparison.
    return "no error";
  }

  fs::path root_;
};

TEST_F(PanelFolders, ModulesComeFromThePanelFolderFirstThenTheGaugesFolderInAnyCase) {
  struct Case {
    const char* module;
    std::string found;
  };
  const Case cases[] = {
      {"local_gauge", "panel/local_gauge.so"},  // the panel's own copy wins
      {"vq727_asi", "Gauges/VQ727_ASI.GAU"},    // any case; .gau before .so
      {"TWIN", "Gauges/twin.so"},
      {"SUB/deep", "Gauges/sub/deep.so"},      // a path inside a folder
      {"..\\Gauges\\twin", "Gauges/twin.so"},  // relative to the panel's folder, \\ as the simulator writes it
      {"..\\shared gauges\\fuel panel", "Shared Gauges/Fuel Panel.GAU"},  // spaces, any case
      {"../nowhere/twin", ""},
      {"absent", ""},
  };
  for (const Case& c : cases) {
    // The order of the folders decides: local_gauge exists in both and the panel's copy is found.
    // A folder in the module name is kept, so ../nowhere/twin finds nothing although Gauges holds
    // twin.so.
    const std::string found = find_module_file(c.module, {panel(), gauges()});
    // An empty expectation is compared as it is, since joining it to root_ would give the root
    // folder's path.
    EXPECT_EQ(found, c.found.empty() ? "" : (root_ / c.found).string()) << c.module;
  }
}

TEST_F(PanelFolders, TheBackgroundIsBesideThePanelCfgOrInItsPanelFolder) {
  const PanelWindowLayout beside = lay_out("[Window00]\nfile=main.bmp\ngauge00=twin!t, 0, 0\n");
  EXPECT_EQ(beside.background, (root_ / "panel/Main.BMP").string());
  EXPECT_EQ(beside.module_paths, std::vector<std::string>{(root_ / "Gauges/twin.so").string()});
  // No night.bmp lies beside panel.cfg, so this one comes from the inner panel folder, in the
  // spelling it has on disk.
  EXPECT_EQ(lay_out("[Window00]\nfile=NIGHT.bmp\ngauge00=twin!t, 0, 0\n").background,
            (root_ / "panel/panel/night.bmp").string());
  EXPECT_EQ(lay_out("[Window00]\nfile=panel\\Night.bmp\ngauge00=twin!t, 0, 0\n").background,
            (root_ / "panel/panel/night.bmp").string());
  EXPECT_EQ(lay_out("[Window00]\ngauge00=twin!t, 0, 0\n").background, "");
}

TEST_F(PanelFolders, WhatCannotBeFoundIsAWarningNamingItsLineAndWhereItWasLooked) {
  struct Case {
    std::string text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"[Window00]\nfile=day.bmp\ngauge00=twin!t, 0, 0\n",
       {"2: file: no bitmap day.bmp in " + panel() + " or " + panel() + "/panel; the window is drawn without it"}},
      {"[Window00]\ngauge00=twin!t, 0, 0\ngauge01=nav9!nav9, 0, 0\ngauge02=..\\x\\nav9!nav9, 0, 0\n",
       {"3: gauge01: no module nav9 (searched: " + panel() + ", " + gauges() + ")",
        "4: gauge02: no module ..\\x\\nav9 (searched: " + panel() + ", " + gauges() + ")"}},
      {"[Window00]\nfile=main.bmp\n", {}},  // a bitmap alone
  };
  for (const Case& c : cases) {
    const PanelWindowLayout layout = lay_out(c.text);
    std::vector<std::string> warnings;
    for (const PanelNote& n : layout.warnings) warnings.push_back(std::to_string(n.line) + ": " + n.what);
    EXPECT_EQ(warnings, c.warnings) << c.text;
    // module_paths runs parallel to the window's gauges, so an index into one is valid in the
    // other even when modules are missing.
    EXPECT_EQ(layout.module_paths.size(), layout.window.gauges.size());
  }
  // The missing nav9 keeps its slot as an empty string at index 1.
  EXPECT_EQ(lay_out("[Window00]\ngauge00=twin!t, 0, 0\ngauge01=nav9!nav9, 0, 0\n").module_paths,
            (std::vector<std::string>{(root_ / "Gauges/twin.so").string(), ""}));
  // Window 1 is asked for while only 0 and 3 exist; the error lists both, with a title only where
  // [Window Titles] gives one.
  EXPECT_EQ(error_of("[Window Titles]\nwindow00=Main\n[Window00]\ngauge00=twin!t, 0, 0\n[Window03]\n", 1),
            panel() + "/panel.cfg:1: no [Window01] section; windows: 0 (Main), 3");
}

TEST_F(PanelFolders, AGaugeNameThatIsNotTheModulesOwnIsAWarning) {
  const PanelWindowLayout layout = lay_out("[Window00]\n\ngauge00=twin!Twin_Gauge, 0, 0\n");
  using Names = std::vector<std::string>;
  // The module's gauge names are passed in, so twin.so is never loaded; one match anywhere in the
  // list is enough for no note.
  EXPECT_FALSE(wrong_gauge_name(layout, 0, Names{"Twin_Gauge"}));
  EXPECT_FALSE(wrong_gauge_name(layout, 0, Names{"first", "Twin_Gauge"}));
  EXPECT_FALSE(wrong_gauge_name(layout, 0, Names{"twin_gauge"})) << "the simulator takes a name in any case";
  const auto note = wrong_gauge_name(layout, 0, Names{"twin_dial"});
  // Stops the test here, because the note is dereferenced next.
  ASSERT_TRUE(note);
  EXPECT_EQ(note->line, 3);
  EXPECT_EQ(note->what, "gauge00: module twin (" + (root_ / "Gauges/twin.so").string() +
                            ") holds gauge twin_dial, not Twin_Gauge; write twin!twin_dial");
  // With several gauges there is no single replacement to suggest, so the text lists them all.
  const auto among = wrong_gauge_name(layout, 0, Names{"twin_a", "twin_b"});
  ASSERT_TRUE(among);
  EXPECT_EQ(among->what, "gauge00: module twin (" + (root_ / "Gauges/twin.so").string() +
                             ") holds no gauge Twin_Gauge (its gauges: twin_a, twin_b); write one of them after !");
}

}  // namespace
}  // namespace panelsim
