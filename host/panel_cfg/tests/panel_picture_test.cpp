// `panelsim panel` end to end: every gauge of a window appears at its place. The window's
// region of each gauge must equal that gauge drawn alone (its own picture, clear where a
// DrawTransparent root is black) with the same settings, scaled into its box and laid over the
// background there; and where the gauge is clear, the background must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/plan_runner.h"
#include "draw/bmp_file.h"
#include "draw/gauge_renderer.h"
#include "draw/panel_compositor.h"
#include "draw/placeholder.h"
#include "draw/png_reader.h"
#include "panel_cfg/panel_config.h"
#include "panel_cfg/panel_files.h"
#include "panel_cfg/panel_window.h"
#include "panel_cfg/window_layout.h"
#include "runner/runner_session.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The folder the tests write in: $PACK_PANEL_WORK when the 32-bit tree runs them on its .gau
// files, so that they never share this tree's folder with its own run of them.
const std::string& work_dir() {
  static const std::string dir = [] {
    const char* given = std::getenv("PACK_PANEL_WORK");
    return std::string(given != nullptr && *given != '\0' ? given : WORK_DIR);
  }();
  return dir;
}

int run(const std::string& command) {
  const int status = std::system((command + " 2>" + quoted(work_dir() + "/stderr.txt")).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string last_error() {
  std::ifstream in(work_dir() + "/stderr.txt");
  std::string line;
  std::getline(in, line);
  return line;
}

struct Setting {
  std::string option;  // as --set takes it
  PlanStep step;
};

struct Window {
  std::string config;
  int number = 0;
  std::vector<std::string> gauge_dirs;
  std::vector<Setting> settings;
  long updates = 1;
};

std::string options(const Window& w) {
  std::string out;
  for (const Setting& s : w.settings) out += " --set " + s.option;
  return out + " --updates " + std::to_string(w.updates);
}

// The module's gauge `gauge` after the window's settings and updates, with no panel under it (a
// .gau through the runner, as the command runs it).
RgbaImage draw_alone(const std::string& module, const std::string& gauge, const Window& w) {
  Plan plan;
  plan.gauges.push_back({"alone", module, 0, 0, "", gauge});
  for (const Setting& s : w.settings) plan.steps.push_back(s.step);
  plan.steps.push_back(UpdateStep{w.updates});
  plan.steps.push_back(FrameStep{"alone"});
  RgbaImage picture;
  PlanHooks hooks;
  hooks.opener = runner::runner_opener("");
  hooks.resolve_module = [](const std::string& path) { return path; };
  hooks.frame = [&](Panel& panel, const std::string&) { GaugeRenderer().draw(panel.views().front().frame, picture); };
  Trace trace;
  run_plan(plan, trace, hooks);
  return picture;
}

// Draws the window, then checks each gauge's box against the gauge drawn alone. Returns the
// number of pixels across all boxes where a clear gauge pixel let the background show.
long check_window(const Window& w) {
  const std::string picture = work_dir() + "/window.png";
  std::string command = std::string(PANELSIM) + " panel " + quoted(w.config) + " --window " + std::to_string(w.number);
  for (const std::string& d : w.gauge_dirs) command += " --gauges " + quoted(d);
  fs::remove(picture);
  const int status = run(command + options(w) + " -o " + picture);
  EXPECT_EQ(status, 0) << last_error();
  if (status != 0) return 0;
  const RgbaImage drawn = read_png(picture);

  const PanelWindowLayout layout = lay_out_window(load_panel_config(w.config), w.number, w.gauge_dirs);
  const RgbaImage background = layout.background.empty() ? RgbaImage() : read_bmp_file(layout.background);
  if (!layout.background.empty() && (drawn.width != background.width || drawn.height != background.height)) {
    ADD_FAILURE() << "the window is " << drawn.width << "x" << drawn.height << ", its bitmap " << background.width
                  << "x" << background.height;
    return 0;
  }
  long shown_through = 0;
  for (std::size_t i = 0; i < layout.window.gauges.size(); ++i) {
    const PanelGaugeLine& line = layout.window.gauges[i];
    if (layout.module_paths[i].empty()) {  // a placeholder: outlined in its box
      const PanelBox box = PanelLayout::placeholder_box(window_layout(layout).gauges[i]);
      if (drawn.contains(box.x, box.y)) {
        EXPECT_EQ(drawn.at(box.x, box.y), PlaceholderOutline) << line.key() << " at line " << line.line;
        EXPECT_EQ(drawn.at(box.x, box.y + box.height - 1), PlaceholderOutline) << line.key();
      }
      continue;
    }
    static std::map<std::string, RgbaImage> alone;  // by module, gauge and settings: one runner start each
    const std::string what = layout.module_paths[i] + "!" + line.gauge + options(w);
    if (!alone.count(what)) alone[what] = draw_alone(layout.module_paths[i], line.gauge, w);
    const RgbaImage& gauge = alone[what];
    const PanelBox box = gauge_box(line, gauge.width, gauge.height);
    const RgbaImage scaled = resize_image(gauge, box.width, box.height);
    // What the window must hold in the box: the scaled gauge over what lay there before.
    const auto colour = layout.window.background_colour;
    RgbaImage expected(box.width, box.height, colour ? from_colorref(*colour) : PanelGround);
    for (int y = 0; y < box.height; ++y) {
      for (int x = 0; x < box.width; ++x) {
        if (drawn.contains(box.x + x, box.y + y) && !background.pixels.empty()) {
          expected.at(x, y) = background.at(box.x + x, box.y + y);
        }
      }
    }
    RgbaImage under = expected;
    place_image(expected, scaled, 0, 0);
    long differing = 0;
    for (int y = 0; y < box.height; ++y) {
      for (int x = 0; x < box.width; ++x) {
        if (!drawn.contains(box.x + x, box.y + y)) continue;
        const Rgba got = drawn.at(box.x + x, box.y + y);
        differing += got != expected.at(x, y);
        shown_through += alpha_of(scaled.at(x, y)) == 0 && got == under.at(x, y);
      }
    }
    EXPECT_EQ(differing, 0) << line.module << " at line " << line.line << ": " << box.width << "x" << box.height
                            << " box at " << box.x << "," << box.y;
  }
  return shown_through;
}

// A 24-bit bottom-up BMP of a diagonal gradient, no pixel black.
void write_gradient_bmp(const std::string& path, int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  out.push_back('B');
  out.push_back('M');
  put(static_cast<std::uint32_t>(54 + stride * height), 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      put(static_cast<std::uint32_t>(40 + (x * 200) / width), 1);     // blue
      put(static_cast<std::uint32_t>(40 + (row * 200) / height), 1);  // green
      put(90, 1);                                                     // red
    }
    for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// The folders of the pack's modules: the twins', or $PACK_PANEL_GAUGES (the pack's own Gauges
// folder of .gau files, for the test in the 32-bit tree).
std::vector<std::string> pack_gauge_dirs() {
  if (const char* gauges = std::getenv("PACK_PANEL_GAUGES")) return {gauges};
  std::vector<std::string> dirs;  // '|' between them
  for (std::string_view all = PACK_GAUGE_DIRS; !all.empty();) {
    const std::size_t bar = all.find('|');
    dirs.emplace_back(all.substr(0, bar));
    all.remove_prefix(bar == std::string_view::npos ? all.size() : bar + 1);
  }
  return dirs;
}

TEST(PanelPicture, GaugesAtTheirOwnSizeByAspectAndStretchedOverA24BitBackground) {
  const fs::path panel = fs::path(work_dir()) / "fixture" / "panel";
  fs::create_directories(panel / "panel");
  write_gradient_bmp((panel / "panel" / "Day.BMP").string(), 330, 140);
  std::ofstream(panel / "panel.cfg", std::ios::binary)
      << "[Window Titles]\r\nwindow00=Main\r\n\r\n[Window00]\r\nfile=day.bmp\r\n"
         "gauge00=test_background!test_background, 5, 5                   // its own 120 x 90\r\n"
         "gauge01=TEST_BACKGROUND_PLAIN!test_background_plain, 130, 10, 60      ; 60 x 45, its aspect\r\n"
         "gauge02=test_instruments!test_instruments, 240, 30, 125, 110    // stretched, past the edge\r\n";
  const long shown =
      check_window({(panel / "panel.cfg").string(), 0, {TEST_GAUGES_DIR}, {{"61=250", SetStep{61, 250}}}, 2});
  EXPECT_GT(shown, 1000) << "the black frame of a DrawTransparent gauge shows the background";
}

// The folder of the test modules: the twins', or $PACK_TEST_GAUGES (the 32-bit tree's .gau
// files, for the test there).
std::string test_gauges_dir() {
  const char* gauges = std::getenv("PACK_TEST_GAUGES");
  return gauges ? gauges : TEST_GAUGES_DIR;
}

// A folder of the tests' folder holding a panel.cfg of `text`.
fs::path panel_folder(const std::string& name, const std::string& text) {
  const fs::path panel = fs::path(work_dir()) / name;
  fs::create_directories(panel);
  std::ofstream(panel / "panel.cfg", std::ios::binary) << text;
  return panel;
}

// A module of two gauges: each line gets the gauge it names (in any case), at its own size, the second
// placement of one a gauge of its own; the lamp lit by 354 while the face stays as it is.
TEST(PanelPicture, AModuleOfSeveralGaugesServesEachLineTheGaugeItNames) {
  const fs::path panel =
      panel_folder("pair",
                   "[Window Titles]\r\nwindow00=Pair\r\n[Window00]\r\nBackground_color=20,40,60\r\n"
                   "gauge00=test_pair!pair_lamp, 0, 0                 // its own 120 x 90\r\n"
                   "gauge01=Test_Pair!Pair_Face, 130, 0, 80           // 80 x 60, its aspect; any case\r\n"
                   "gauge02=test_pair!pair_lamp, 0, 100, 60, 45       // placed again\r\n");
  check_window({(panel / "panel.cfg").string(), 0, {test_gauges_dir()}, {{"354=1", SetStep{354, 1}}}, 1});
  // check finds the gauge a line names, or says which the module holds, after a line naming its first.
  std::ofstream(panel / "wrong.cfg", std::ios::binary) << "[Window Titles]\r\nwindow00=Pair\r\n[Window00]\r\n"
                                                          "size_mm=300,200\r\ngauge00=test_pair!pair_face, 0, 0\r\n"
                                                          "gauge01=test_pair!pair_lamp, 160, 0\r\n"
                                                          "gauge02=test_pair!pair_lamps, 0, 130\r\n";
  const std::string report = work_dir() + "/pair_check.txt";
  EXPECT_EQ(run(std::string(PANELSIM) + " check " + quoted((panel / "wrong.cfg").string()) + " --gauges " +
                quoted(test_gauges_dir()) + " > " + report),
            1);
  std::ifstream in(report);
  std::string first, summary, more;
  std::getline(in, first);
  std::getline(in, summary);
  EXPECT_EQ(first, (panel / "wrong.cfg").string() + ":7: gauge02: module test_pair (" +
                       find_module_file("test_pair", {panel.string(), test_gauges_dir()}) +
                       ") holds no gauge pair_lamps (its gauges: pair_face, pair_lamp); write one of them after !");
  EXPECT_EQ(summary, "check: " + (panel / "wrong.cfg").string() + ": 1 finding (1 window, 3 gauges)");
  EXPECT_FALSE(std::getline(in, more)) << more;
}

// The lines of one module share its loaded copy, as in the simulator: test_pair_shared's lamp
// shows once its module's face is clicked, on the line after the face's, not on a second line
// of the lamp (a copy of its own); a reload loads the face's copy afresh, the lamp dark again.
TEST(PanelPicture, TheGaugesOfAModuleOfSeveralGaugesShareItsStorage) {
  const fs::path panel = panel_folder("shared",
                                      "[Window Titles]\r\nwindow00=Shared\r\n[Window00]\r\nsize_mm=330,200\r\n"
                                      "gauge00=test_pair_shared!pair_face, 0, 0\r\n"
                                      "gauge01=test_pair_shared!pair_lamp, 170, 0\r\n"
                                      "gauge02=test_pair_shared!PAIR_LAMP, 170, 100\r\n");
  std::ofstream(panel / "click.yaml")
      << "panel: panel.cfg\ntimeline:\n  - {at: 2, click: {gauge: gauge00, x: 15, y: 15}}\n"
         "  - {at: 4, reload: gauge01}\nupdates: 6\n";
  ASSERT_EQ(run(std::string(PANELSIM) + " replay " + quoted((panel / "click.yaml").string()) + " -o " +
                quoted((panel / "out").string()) + " --module-dir " + quoted(test_gauges_dir())),
            0);
  std::ifstream in(panel / "out" / "trace.csv");
  std::vector<std::string> lamps;
  for (std::string row; std::getline(in, row);) {
    if (row.find(",1,visible,") != std::string::npos) lamps.push_back(row);
  }
  EXPECT_EQ(lamps, (std::vector<std::string>{"1,gauge01,1,visible,0,", "1,gauge02,1,visible,0,",
                                             "3,gauge01,1,visible,1,", "5,gauge01,1,visible,0,"}));
}

TEST(PanelPicture, ThePacksFragmentInstalledInTheSamplePanelBothWays) {
  const std::string dir = work_dir() + "/sample";
  const char* fragment = std::getenv("PACK_PANEL_FRAGMENT");  // the pack's CRLF copy, else the source
  ASSERT_EQ(
      run(std::string(SAMPLE_PANEL) + " " + quoted(fragment ? fragment : FRAGMENT) + " " + quoted(dir) + " >/dev/null"),
      0);
  const std::vector<std::string> gauges = pack_gauge_dirs();
  const std::vector<Setting> settings = {{"61=250", SetStep{61, 250}},
                                         {"64=8192", SetStep{64, 8192}},
                                         {"354=2", SetStep{354, 2}},
                                         {"24=0x1170", SetStep{24, 0x1170}},
                                         {"Light=1", NamedStep{"Light", 1}}};
  EXPECT_GT(check_window({dir + "/panel.cfg", 0, gauges, settings, 30}), 100)
      << "the marker unit's black corner shows the panel";
  EXPECT_GT(check_window({dir + "/panel.cfg", 1, gauges, settings, 30}), 100);
}

TEST(PanelPicture, AScenarioOnAPanelWindowDrawsWhatThePanelCommandDraws) {
  const std::string dir = work_dir() + "/scenario";
  ASSERT_EQ(run(std::string(SAMPLE_PANEL) + " " + quoted(FRAGMENT) + " " + quoted(dir + "/aircraft") + " >/dev/null"),
            0);
  std::ofstream(dir + "/pop_up.yaml") << "panel: aircraft/panel.cfg\nwindow: 1\nset: {61: 180, 354: 3}\n"
                                         "timeline:\n  - {at: 12, frame: radios}\n";
  std::string dirs, gauges;
  for (const std::string& d : pack_gauge_dirs()) {
    dirs += " --module-dir " + quoted(d);
    gauges += " --gauges " + quoted(d);
  }
  ASSERT_EQ(
      run(std::string(PANELSIM) + " replay " + quoted(dir + "/pop_up.yaml") + " -o " + quoted(dir + "/out") + dirs), 0)
      << last_error();
  ASSERT_EQ(run(std::string(PANELSIM) + " panel " + quoted(dir + "/aircraft/panel.cfg") + " --window 1" + gauges +
                " --set 61=180 --set 354=3 --updates 12 -o " + quoted(dir + "/panel.png")),
            0)
      << last_error();
  const RgbaImage replayed = read_png(dir + "/out/frames/0001_radios.png"), drawn = read_png(dir + "/panel.png");
  EXPECT_EQ(replayed.width, 536);
  EXPECT_EQ(replayed.height, 356);
  EXPECT_TRUE(replayed.pixels == drawn.pixels) << "the replayed frame differs from the panel command's picture";

  std::ofstream(dir + "/both.yaml") << "panel: aircraft/panel.cfg\ngauges:\n  - {name: a}\n";
  EXPECT_EQ(run(std::string(PANELSIM) + " replay " + quoted(dir + "/both.yaml") + " -o " + quoted(dir + "/out")), 4);
  EXPECT_EQ(last_error(),
            dir + "/both.yaml:3:3: gauges: and panel: exclude each other; the panel.cfg places the gauges");
  std::ofstream(dir + "/window9.yaml") << "panel: aircraft/panel.cfg\nwindow: 9\n";
  EXPECT_EQ(run(std::string(PANELSIM) + " replay " + quoted(dir + "/window9.yaml") + " -o " + quoted(dir + "/out")), 4);
  EXPECT_EQ(last_error(),
            dir + "/window9.yaml:2:9: " + dir + "/aircraft/panel.cfg has no gauges in a [Window09] section");
  EXPECT_EQ(run(std::string(PANELSIM) + " replay " + quoted(dir + "/pop_up.yaml") + " -o " + quoted(dir + "/out")), 4);
  // Without the modules' folder each gauge is a placeholder with its warning, as panel draws it;
  // this scenario then fails on its settings, which no gauge reads.
  EXPECT_EQ(last_error(),
            dir + "/aircraft/panel.cfg:25: gauge00: no module vq727_asi (searched: " + dir + "/aircraft, " + dir + ")");
}

// What the simulator cannot read either is a refusal; what it takes is a warning, the window
// drawn all the same, and under --strict the refusal it would be elsewhere.
TEST(PanelPicture, AFaultIsOneLineAndAWarningDrawsUnlessStrict) {
  const fs::path panel = fs::path(work_dir()) / "faults";
  fs::create_directories(panel);
  std::ofstream(panel / "not_a_bitmap.bmp") << "text";
  struct Case {
    std::string text;
    int status;  // without --strict; with it, every case is 4
    std::string error;
  };
  const std::string cfg = (panel / "panel.cfg").string();
  const Case cases[] = {
      {"[Window00]\ngauge00=test_background!test_background, 1\n", 4,
       cfg + ":2: gauge00: 'test_background!test_background, 1' is not module!gauge, x, y[, width[, height]]"},
      {"[Window00]\ngauge00=test_background!test_backdrop, 1, 2\n", 0,
       cfg + ":2: gauge00: module test_background (" + std::string(TEST_GAUGES_DIR) +
           "/test_background.so) holds gauge test_background, not test_backdrop; write "
           "test_background!test_background"},
      {"[Window00]\ngauge00=test_pair!pair_lamps, 1, 2\n", 0,
       cfg + ":2: gauge00: module test_pair (" + std::string(TEST_GAUGES_DIR) +
           "/test_pair.so) holds no gauge pair_lamps (its gauges: pair_face, pair_lamp); write one of them after !"},
      {"[Window00]\ngauge00=absent_gauge!absent_gauge, 1, 2\n", 0,
       cfg + ":2: gauge00: no module absent_gauge (searched: " + panel.string() + ", " + TEST_GAUGES_DIR + ")"},
      {"[Window00]\nfile=not_a_bitmap.bmp\ngauge00=test_background!test_background, 1, 2\n", 0,
       cfg + ":2: file: " + (panel / "not_a_bitmap.bmp").string() +
           ": truncated header: 4 bytes; the window is drawn without it"},
      {"[Window00]\ngauge00=test_background!test_background, 1, 2\ngauge00=x!y, 1, 2\n", 0,
       cfg + ":3: gauge00 is given twice in this section (first at line 2); the simulator reads the first"},
  };
  const std::string picture = work_dir() + "/fault.png";
  for (const Case& c : cases) {
    std::ofstream(cfg, std::ios::binary) << c.text;
    for (const bool strict : {false, true}) {
      fs::remove(picture);
      EXPECT_EQ(run(std::string(PANELSIM) + " panel " + quoted(cfg) + " --gauges " + quoted(TEST_GAUGES_DIR) +
                    (strict ? " --strict" : "") + " -o " + picture),
                strict ? 4 : c.status)
          << c.text;
      EXPECT_EQ(last_error(), c.error);
      EXPECT_EQ(fs::exists(picture), !strict && c.status == 0) << c.text;
    }
  }
  std::ofstream(cfg, std::ios::binary) << "[Window00]\ngauge00=test_background!test_background, 1, 2\n";
  EXPECT_EQ(run(std::string(PANELSIM) + " panel " + quoted(cfg) + " --gauges " + quoted(TEST_GAUGES_DIR) +
                " -o /nonexistent-dir/x.png"),
            5);
  EXPECT_EQ(run(std::string(PANELSIM) + " panel " + quoted(cfg) + " --window 100 -o x.png"), 2);
}

// The test aircraft laid out as the simulator holds it (scripts/fixture-aircraft), with the
// pack's module files: the twins, or the .gau files of $PACK_PANEL_GAUGES.
class Aircraft : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string modules;
    for (const std::string& dir : pack_gauge_dirs()) {
      for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* m : {"vq727_asi.", "vq727_omi.", "muor_radio_nav1.", "muor_radio_nav2."}) {
          const bool module = name.rfind(m, 0) == 0 && (name.ends_with(".so") || name.ends_with(".gau"));
          if (module) modules += " " + quoted(entry.path().string());
        }
      }
    }
    ASSERT_EQ(run(std::string(FIXTURE_AIRCRAFT) + " " + quoted(dir()) + modules + " >/dev/null"), 0);
  }
  static std::string dir() { return work_dir() + "/aircraft"; }
  static std::string config() { return dir() + "/Aircraft/VQ 727-200/panel/panel.cfg"; }
  // panelsim COMMAND run in the aircraft's folder, so every line it writes names the panel.cfg
  // by the same relative path on every machine.
  static int panelsim(const std::string& command) {
    return run("cd " + quoted(dir()) + " && " + PANELSIM + " " + command);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static inline const std::string Cfg = quoted("Aircraft/VQ 727-200/panel/panel.cfg");
};

TEST_F(Aircraft, TheMainWindowHoldsThePacksGaugesInTheirBoxesAndAPlaceholderInEveryOther) {
  const std::vector<Setting> settings = {{"61=250", SetStep{61, 250}}, {"354=2", SetStep{354, 2}}};
  check_window({config(), 0, {dir() + "/Gauges"}, settings, 3});
  // Each missing gauge named once, in line order, and nothing else.
  ASSERT_EQ(panelsim("panel " + Cfg + " --gauges Gauges -o " + quoted(dir() + "/main.png")), 0);
  EXPECT_EQ(read(work_dir() + "/stderr.txt"), read(std::string(FIXTURE_DIR) + "/panel_main.expected"));
  EXPECT_EQ(panelsim("panel " + Cfg + " --gauges Gauges --strict -o " + quoted(dir() + "/strict.png")), 4);
  EXPECT_EQ(read(work_dir() + "/stderr.txt"), read(std::string(FIXTURE_DIR) + "/panel_main.expected"));
  EXPECT_FALSE(fs::exists(dir() + "/strict.png"));
}

TEST_F(Aircraft, EveryWindowIsDrawnUnderItsTitleWithAnIndex) {
  const std::string out = dir() + "/all";
  ASSERT_EQ(panelsim("panel " + Cfg + " --gauges Gauges --all -o " + quoted(out)), 0) << last_error();
  struct Expected {
    const char* file;
    int width, height;
  };
  const Expected windows[] = {{"Main_Panel.png", 1024, 576},
                              {"Radio_Stack.png", 300, 330},
                              {"GPS.png", 456, 342},
                              {"Airliner_gauges.png", 536, 356}};
  for (const Expected& w : windows) {
    const RgbaImage picture = read_png(out + "/" + w.file);
    EXPECT_EQ(picture.width, w.width) << w.file;
    EXPECT_EQ(picture.height, w.height) << w.file;
  }
  EXPECT_EQ(read(out + "/Main_Panel.png"), read(dir() + "/main.png")) << "--all draws the main window as panel does";
  EXPECT_TRUE(fs::exists(out + "/index.png"));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 5u);
  // The pop-ups hold the pack's gauges, placed again: a private copy each.
  check_window({config(), 1, {dir() + "/Gauges"}, {}, 1});
  check_window({config(), 3, {dir() + "/Gauges"}, {}, 1});
}

TEST_F(Aircraft, CheckListsExactlyItsFaults) {
  EXPECT_EQ(run("cd " + quoted(dir()) + " && " + PANELSIM + " check " + Cfg + " --gauges Gauges > check.txt"), 1);
  EXPECT_EQ(read(dir() + "/check.txt"), read(std::string(FIXTURE_DIR) + "/check.expected"));
}

// info shows the file as read: the text after a gauge's size among it.
TEST_F(Aircraft, InfoShowsEachLinesBoxAndParameter) {
  ASSERT_EQ(run("cd " + quoted(dir()) + " && " + PANELSIM + " info " + Cfg + " > info.txt"), 0);
  const std::string info = read(dir() + "/info.txt");
  for (const char* line :
       {"740,40 120 x 120  parameter 2  (line 24)\n", "0,0 1 x 1  parameter ./Sound/vq727_sound.ini  (line 46)\n",
        "sections read past: Vcockpit01 (line 79), Views (line 88), Color (line 92), Default View (line 97)\n"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << " in\n" << info;
  }
}

// A module placed twice is two gauges of their own: a click on one tunes that one alone.
TEST_F(Aircraft, AModulePlacedTwiceIsTwoGaugesDrivenApart) {
  const std::string panel = dir() + "/Aircraft/VQ 727-200/panel";
  std::ofstream(panel + "/twice.cfg", std::ios::binary)
      << "[Window Titles]\r\nWindow00=Radios\r\n[Window00]\r\nsize_mm=300,163\r\n"
         "gauge00=..\\..\\Shared Gauges\\Radio Heads\\muor_radio_nav1!muor_radio_nav1, 0, 0\r\n"
         "gauge01=..\\..\\Shared Gauges\\Radio Heads\\muor_radio_nav1!muor_radio_nav1, 150, 0\r\n";
  std::ofstream(panel + "/twice.yaml") << "panel: twice.cfg\ntimeline:\n"
                                          "  - {at: 2, click: {gauge: gauge00, x: 83, y: 113}}  # standby down 1 MHz\n"
                                          "  - {at: 4, frame: tuned}\n";
  ASSERT_EQ(run(std::string(PANELSIM) + " replay " + quoted(panel + "/twice.yaml") + " -o " + quoted(dir() + "/twice") +
                " >/dev/null"),
            0)
      << last_error();
  std::map<std::string, std::string> standby;  // the last standby text of each gauge
  std::istringstream trace(read(dir() + "/twice/trace.csv"));
  for (std::string row; std::getline(trace, row);) {
    for (const char* g : {"gauge00", "gauge01"}) {
      if (row.find(std::string(",") + g + ",2,text,") != std::string::npos) standby[g] = row.substr(row.rfind(',') + 1);
    }
  }
  EXPECT_EQ(standby["gauge00"], "110.70");
  EXPECT_EQ(standby["gauge01"], "111.70");
}

}  // namespace
}  // namespace panelsim
