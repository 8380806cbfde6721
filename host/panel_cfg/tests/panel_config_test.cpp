#include "panel_cfg/panel_config.h"

#include <gtest/gtest.h>

namespace panelsim {
namespace {

std::string error_of(const std::string& text) {
  try {
    parse_panel_config(text, "p.cfg");
  } catch (const PanelConfigError& e) {
    return e.what();
  }
  return "no error";
}

TEST(PanelConfig, ReadsTheSimulatorsConventions) {
  const std::string text =
      "\xEF\xBB\xBF// an aircraft's panel\r\n"
      "[Window Titles]\r\n"
      "Window00=Main Panel\r\n"
      "window01=Radios  ; the stack\r\n"
      "\r\n"
      "[VIEWS]\r\n"
      "VIEW_FORWARD_WINDOWS=MAIN_PANEL\r\n"
      "no equals sign in a section this host skips\r\n"
      "[WINDOW00]\r\n"
      "FILE=Main.bmp   // the background\r\n"
      "Size_MM=640, 480\r\n"
      "position=7\r\n"
      "visible=1\r\n"
      "ident=MAIN_PANEL\r\n"
      "window_size_ratio=1.0\r\n"
      "  ; gauge99=commented!out, 0, 0\r\n"
      "gauge01=b!b_gauge,300,87,75\r\n"
      "GAUGE00 = a ! a_gauge , -4 , +20 , 272 , 270 ;note\r\n"
      "gauge02=c!c_gauge, 1, 2\r\n"
      "[Window01]\n"
      "visible=0\n"
      "gauge00=r!r, 0, 0\n";
  const PanelConfig config = parse_panel_config(text, "p.cfg");
  ASSERT_EQ(config.windows.size(), 2u);
  const PanelWindow& main = config.windows[0];
  EXPECT_EQ(main.number, 0);
  EXPECT_EQ(main.title, "Main Panel");
  EXPECT_EQ(main.file, "Main.bmp");
  EXPECT_EQ(main.file_line, 10);
  ASSERT_TRUE(main.size_mm);
  EXPECT_EQ(main.size_mm->width, 640);
  EXPECT_EQ(main.size_mm->height, 480);
  EXPECT_EQ(main.position, 7);
  EXPECT_TRUE(main.visible);
  EXPECT_EQ(main.ident, "MAIN_PANEL");
  EXPECT_EQ(main.line, 9);

  struct Expected {
    std::string module, gauge;
    int x, y;
    std::optional<int> width, height;
    int line;
  };
  const Expected gauges[] = {{"a", "a_gauge", -4, 20, 272, 270, 18},
                             {"b", "b_gauge", 300, 87, 75, std::nullopt, 17},
                             {"c", "c_gauge", 1, 2, std::nullopt, std::nullopt, 19}};
  ASSERT_EQ(main.gauges.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const PanelGaugeLine& g = main.gauges[static_cast<std::size_t>(i)];
    EXPECT_EQ(g.number, i);
    EXPECT_EQ(g.module, gauges[i].module);
    EXPECT_EQ(g.gauge, gauges[i].gauge);
    EXPECT_EQ(g.x, gauges[i].x);
    EXPECT_EQ(g.y, gauges[i].y);
    EXPECT_EQ(g.width, gauges[i].width);
    EXPECT_EQ(g.height, gauges[i].height);
    EXPECT_EQ(g.line, gauges[i].line);
  }
  const PanelWindow* radios = config.window(1);
  ASSERT_TRUE(radios);
  EXPECT_EQ(radios->title, "Radios");
  EXPECT_FALSE(radios->visible);
  EXPECT_EQ(radios->file, "");
  EXPECT_EQ(config.window(2), nullptr);
}

TEST(PanelConfig, EachFaultIsOneLineNamingFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"[Window00\n", "p.cfg:1: section header '[Window00' does not end with ]"},
      {"[Window00]\njust words\n", "p.cfg:2: 'just words' is not KEY=VALUE"},
      {"[Window00]\n=3\n", "p.cfg:2: '=3' has no key before ="},
      {"[Window00]\ngauge00=a_gauge, 1, 2\n",
       "p.cfg:2: gauge00: 'a_gauge, 1, 2' is not module!gauge, x, y[, width[, height]]"},
      {"[Window00]\ngauge00=a!b, 1\n", "p.cfg:2: gauge00: 'a!b, 1' is not module!gauge, x, y[, width[, height]]"},
      {"[Window00]\ngauge00=!b, 1, 2\n", "p.cfg:2: gauge00: no module name before !"},
      {"[Window00]\ngauge00=a!, 1, 2\n", "p.cfg:2: gauge00: no gauge name after !"},
      {"[Window00]\ngauge00=a!b, 1, 2, 3, 4, 5\n", "p.cfg:2: gauge00: 5 numbers, at most x, y, width, height"},
      {"[Window00]\ngauge00=a!b, 1, two\n", "p.cfg:2: gauge00: y 'two' is not a whole number"},
      {"[Window00]\ngauge00=a!b, 1.5, 2\n", "p.cfg:2: gauge00: x '1.5' is not a whole number"},
      {"[Window00]\ngauge00=a!b, 1, 2, 0\n", "p.cfg:2: gauge00: width 0 must be above 0"},
      {"[Window00]\ngauge00=a!b, 1, 2, 10, -3\n", "p.cfg:2: gauge00: height -3 must be above 0"},
      {"[Window00]\ngauge00=a!b, 99999999, 2\n", "p.cfg:2: gauge00: x 99999999 is out of range"},
      {"[Window00]\ngauge00=a!b, 1, 2\nGauge00=c!d, 3, 4\n",
       "p.cfg:3: gauge00 is given twice in this section (first at line 2)"},
      {"[Window00]\r\ngauge00=a!b, 1, 2\r\ngauge02=c!d, 3, 4\r\n",
       "p.cfg:3: gauge02 comes after a missing gauge01: the simulator stops reading gauges at the first missing "
       "number; renumber from gauge00"},
      {"[Window00]\ngauge01=a!b, 1, 2\n",
       "p.cfg:2: gauge01 comes after a missing gauge00: the simulator stops reading gauges at the first missing "
       "number; renumber from gauge00"},
      {"[Window00]\n[window00]\n", "p.cfg:2: [Window00] appears twice (first at line 1)"},
      {"[Window00]\nfile=\n", "p.cfg:2: file: the background bitmap's file name is empty"},
      {"[Window00]\nsize_mm=640\n", "p.cfg:2: size_mm: '640' is not WIDTH,HEIGHT (two whole numbers above 0)"},
      {"[Window00]\nsize_mm=640,0\n", "p.cfg:2: size_mm: '640,0' is not WIDTH,HEIGHT (two whole numbers above 0)"},
      {"[Window00]\nposition=9\n",
       "p.cfg:2: position: '9' is not a screen place from 0 (top left) to 8 (bottom right)"},
      {"[Window00]\nvisible=yes\n", "p.cfg:2: visible: 'yes' is not 0 or 1"},
      {"[Window00]\nident=\n", "p.cfg:2: ident: empty"},
      {"[Window Titles]\nwindow00=A\nwindow00=B\n",
       "p.cfg:3: window00 is given twice in this section (first at line 2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(PanelConfig, ACommentMayFollowAnyValueAndALineMayBeBlank) {
  const PanelConfig config = parse_panel_config(
      "[Window00]   // main\n\n   \nfile=a.bmp;b\nident=3 // x\ngauge00=m!g, 1, 2 // 3, 4\n", "p.cfg");
  const PanelWindow& w = config.windows.at(0);
  EXPECT_EQ(w.file, "a.bmp");
  EXPECT_EQ(w.ident, "3");
  EXPECT_FALSE(w.gauges.at(0).width);
}

TEST(PanelConfig, AMissingFileIsAnError) {
  try {
    load_panel_config("/nonexistent/panel.cfg");
    FAIL();
  } catch (const PanelConfigError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/panel.cfg:1: cannot read the panel.cfg");
  }
}

}  // namespace
}  // namespace panelsim
