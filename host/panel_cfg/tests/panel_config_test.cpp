/*
 * Gives panel texts to parse_panel_config and compares the windows, gauges, warnings and errors
 * with expectations written out by hand. The texts are passed in directly under the name p.cfg,
 * which is why the errors begin with it; only the last test goes through load_panel_config and a
 * path. Line numbers are counted from 1 over the whole text, blank and comment lines included, so
 * adding a line to an input shifts the numbers expected after it. One table holds input that
 * throws, another input that is read on with a single warning.
 */
#include "panel_cfg/panel_config.h"

#include <gtest/gtest.h>

namespace panelsim {
namespace {

// What one gauge line should be read as. An empty width or height means that the line gave none,
// which is not the same as 0, and line is where it stands in the text.
struct ExpectedGauge {
  std::string module, gauge;
  int x, y;
  std::optional<int> width, height;
  std::string parameter;
  int line;
};

// The window's gauge lines, numbered from 00, are these.
void expect_gauges(const PanelWindow& window, const std::vector<ExpectedGauge>& gauges) {
  // A fatal check, so that the loop below cannot index past the end of a shorter list. It leaves
  // only this helper; the calling test goes on.
  ASSERT_EQ(window.gauges.size(), gauges.size());
  for (std::size_t i = 0; i < gauges.size(); ++i) {
    const PanelGaugeLine& g = window.gauges[i];
    // The position must equal the number, so the gauges have to come sorted by number whatever
    // their order in the file.
    EXPECT_EQ(g.number, static_cast<int>(i));
    EXPECT_EQ(g.module, gauges[i].module);
    EXPECT_EQ(g.gauge, gauges[i].gauge);
    EXPECT_EQ(g.x, gauges[i].x);
    EXPECT_EQ(g.y, gauges[i].y);
    EXPECT_EQ(g.width, gauges[i].width);
    EXPECT_EQ(g.height, gauges[i].height);
    EXPECT_EQ(g.parameter, gauges[i].parameter) << g.key();
    EXPECT_EQ(g.line, gauges[i].line) << g.key();
  }
}

// Turns the exception into text that a table can compare. Input that is accepted gives "no error",
// which then shows up as a plain mismatch.
std::string error_of(const std::string& text) {
  try {
    parse_panel_config(text, "p.cfg");
  } catch (const PanelConfigError& e) {
    return e.what();
  }
  return "no error";
}

TEST(PanelConfig, ReadsTheSimulatorsConventions) {
  // One text with many conventions at once: a UTF-8 byte-order mark, both kinds of line ending,
  // keys and sections in mixed case, blanks around values, signed numbers and comments of both
  // kinds. The line without an equals sign sits in a section that is not read, so it must not
  // upset the reading. gauge01 is written before gauge00 on purpose.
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

  expect_gauges(main, {{"a", "a_gauge", -4, 20, 272, 270, "", 18},
                       {"b", "b_gauge", 300, 87, 75, std::nullopt, "", 17},
                       {"c", "c_gauge", 1, 2, std::nullopt, std::nullopt, "", 19}});
  const PanelWindow* radios = config.window(1);
  ASSERT_TRUE(radios);
  EXPECT_EQ(radios->title, "Radios");
  EXPECT_FALSE(radios->visible);
  EXPECT_EQ(radios->file, "");
  // Asking for a number that has no section gives a null pointer, not an exception.
  EXPECT_EQ(config.window(2), nullptr);
}

// These slips stop the reading with an exception, unlike those in the warning table further down.
TEST(PanelConfig, AGaugeLineTheSimulatorCannotPlaceIsOneLineNamingFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Two limits are told apart. 99999999 is refused as out of range for a position and for a size,
  // while a size of 20000 is a usable number but past the 16384 a side that can be drawn. 16385 in
  // size_mm is just one above that limit.
  const Case cases[] = {
      {"[Window00]\ngauge00=a_gauge, 1, 2\n",
       "p.cfg:2: gauge00: 'a_gauge, 1, 2' is not module!gauge, x, y[, width[, height]]"},
      {"[Window00]\ngauge00=a!b, 1\n", "p.cfg:2: gauge00: 'a!b, 1' is not module!gauge, x, y[, width[, height]]"},
      {"[Window00]\ngauge00=!b, 1, 2\n", "p.cfg:2: gauge00: no module name before !"},
      {"[Window00]\ngauge00=a!, 1, 2\n", "p.cfg:2: gauge00: no gauge name after !"},
      {"[Window00]\ngauge00=a!b, 1, two\n", "p.cfg:2: gauge00: y 'two' is not a number"},
      {"[Window00]\ngauge00=a!b, 1.5.2, 2\n", "p.cfg:2: gauge00: x '1.5.2' is not a number"},
      {"[Window00]\ngauge00=a!b, 99999999, 2\n", "p.cfg:2: gauge00: x 99999999 is out of range"},
      {"[Window00]\ngauge00=a!b, 1, 2, 10, 99999999\n", "p.cfg:2: gauge00: height 99999999 is out of range"},
      {"[Window00]\ngauge00=a!b, 1, 2, 20000, 10\n",
       "p.cfg:2: gauge00: width 20000 is past the 16384 pixels a side the host draws"},
      {"[Window00]\nsize_mm=640,16385\n", "p.cfg:2: size_mm 16385 is past the 16384 pixels a side the host draws"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

// What the simulator reads past is one warning each, and the rest of the file is read.
TEST(PanelConfig, WhatTheSimulatorTakesInItsOwnWayIsAWarningNamingItsLine) {
  struct Case {
    const char* text;
    const char* warning;
  };
  // The line numbers are one higher than the text here suggests, because the loop puts a comment
  // line in front. A run of lines after a gap in the numbering gives one warning that counts them
  // ("none of the 2 from here"), and a repeated section gives one for the whole section. Values
  // that are ignored stand beside values that are cut, such as 1.5 read as 1.
  const Case cases[] = {
      {"[Window00\n", "2: section header '[Window00' does not end with ]; the simulator skips the line"},
      {"[Window00]\njust words\n", "3: 'just words' is not KEY=VALUE; the simulator skips the line"},
      {"[Window00]\n=3\n", "3: '=3' has no key before =; the simulator skips the line"},
      {"[Window00]\ngauge00=a!b, 1, 2\nGauge00=c!d, 3, 4\n",
       "4: gauge00 is given twice in this section (first at line 3); the simulator reads the first"},
      {"[Window00]\r\ngauge00=a!b, 1, 2\r\ngauge02=c!d, 3, 4\r\n",
       "4: gauge02 comes after a missing gauge01: the simulator stops reading gauges at the first missing number "
       "and shows not this one; renumber from gauge01"},
      {"[Window00]\ngauge01=a!b, 1, 2\ngauge02=a!b, 1, 2\n",
       "3: gauge01 comes after a missing gauge00: the simulator stops reading gauges at the first missing number "
       "and shows none of the 2 from here; renumber from gauge00"},
      {"[Window00]\n[window00]\n",
       "3: [Window00] appears twice (first at line 2); the simulator reads the first, so this one is skipped"},
      {"[Window Titles]\nwindow00=A\n[Window00]\n[window titles]\nwindow00=B\nwindow01=C\n",
       "5: [Window Titles] appears twice (first at line 2); the simulator reads the first, so this one is skipped"},
      {"[Window Titles]\nwindow00=A\nwindow02=C\n",
       "4: window02 comes after a missing window01: the simulator stops reading window titles at the first missing "
       "number and offers no window from here; renumber from window01"},
      {"[Window00]\nfile=\n", "3: file: empty; the window has no bitmap from it"},
      {"[Window00]\nsize_mm=640\n", "3: size_mm: '640' is not WIDTH,HEIGHT (two numbers above 0); ignored"},
      {"[Window00]\nsize_mm=640,0\n", "3: size_mm: '640,0' is not WIDTH,HEIGHT (two numbers above 0); ignored"},
      {"[Window00]\nBackground_color=0,0,300\n",
       "3: background_color: '0,0,300' is not RED,GREEN,BLUE (each 0 to 255); ignored"},
      {"[Window00]\nposition=9\n",
       "3: position: '9' is not a screen place from 0 (top left) to 8 (bottom right); ignored"},
      {"[Window00]\nvisible=yes\n", "3: visible: 'yes' is not 0 or 1; ignored"},
      {"[Window00]\nident=\n", "3: ident: empty; ignored"},
      {"[Window00]\ngauge00=a!b, 1, 2, 0\n", "3: gauge00: width 0 is not above 0; the gauge keeps its own size there"},
      {"[Window00]\ngauge00=a!b, 1.5, 2\n", "3: gauge00: x '1.5' is not a whole number; the simulator reads 1"},
      {"[Window00]\ngauge00=a!b, 1, 2, 120.5, 80\n",
       "3: gauge00: width '120.5' is not a whole number; the simulator reads 120"},
      {"[Window Titles]\nwindow00=A\nwindow00=B\n",
       "4: window00 is given twice in this section (first at line 3); the simulator reads the first"},
  };
  for (const Case& c : cases) {
    const PanelConfig config = parse_panel_config(std::string("// a panel\n") + c.text, "p.cfg");
    // Exactly one warning is required: a second one for the same slip would fail the case. The
    // check is fatal, since the next line reads the first entry.
    ASSERT_EQ(config.warnings.size(), 1u) << c.text;
    EXPECT_EQ(std::to_string(config.warnings[0].line) + ": " + config.warnings[0].what, c.warning) << c.text;
  }
}

// Real panels carry a parameter after the size, point into other aircraft's folders and give
// keys of later versions; all of it is read, none of it a fault.
TEST(PanelConfig, ReadsWhatRealAircraftCarry) {
  const PanelConfig config = parse_panel_config(
      "[Window Titles]\r\n"
      "Window00=Main Panel\r\n"
      "Window01=GPS\r\n"
      "[Window00]\r\n"
      "file_1024=main_1024.bmp\r\n"
      "file_1024_night=main_1024_night.bmp\r\n"
      "window_size_ratio=1.000\r\n"
      "zorder=3\r\n"
      "gauge00=SDK!Clock, 740,40,120,120, 2\r\n"
      "gauge01=Sound!Sound, 0,0, ./Sound/x.ini\r\n"
      "gauge02=..\\..\\Shared Gauges\\Fuel Panel!Fuel Flow, 10, 20, 80, 80, a, b\r\n"
      "gauge03=b!b, 1, 2, 3, 4, 5\r\n"
      "gauge04=c!c,\t10.0,\t20.00,\t30.0,\t40.,\r\n"
      "gauge05=d!d, 1, 2, 3, 4, , \r\n"
      "[Window01]\r\n"
      "Background_color=16,32,48\r\n"
      "size_mm=300.0, 200.0\r\n"
      "pixel_size=300,200\r\n"
      "window_pos=0.1,0.2\r\n"
      "gauge00=gps!gps, 0, 0, 300\r\n"
      "[Vcockpit01]\r\n"
      "file=$vc.bmp\r\n"
      "gauge00=b!b, 1, 2\r\n"
      "[Color]\r\n"
      "Day=255,255,255\r\n",
      "p.cfg");
  // Whole numbers written as 10.0 or 40. raise no warning, unlike 1.5 in the table above, and
  // neither do trailing commas or unknown keys.
  EXPECT_TRUE(config.warnings.empty());
  const PanelWindow& main = config.windows.at(0);
  // There is no plain file key in this window, so file_1024 supplies the bitmap.
  EXPECT_EQ(main.file, "main_1024.bmp");
  EXPECT_EQ(main.file_line, 5);
  // What follows the height is kept as one parameter, commas included: "a, b". For Sound the field
  // after y is no number, so it becomes the parameter and the width stays empty. Trailing commas
  // with only blanks between them leave an empty parameter.
  expect_gauges(main, {{"SDK", "Clock", 740, 40, 120, 120, "2", 9},
                       {"Sound", "Sound", 0, 0, std::nullopt, std::nullopt, "./Sound/x.ini", 10},
                       {"..\\..\\Shared Gauges\\Fuel Panel", "Fuel Flow", 10, 20, 80, 80, "a, b", 11},
                       {"b", "b", 1, 2, 3, 4, "5", 12},
                       {"c", "c", 10, 20, 30, 40, "", 13},
                       {"d", "d", 1, 2, 3, 4, "", 14}});
  std::vector<std::string> other_keys;
  for (const PanelSection& k : main.other_keys) other_keys.push_back(k.name);
  // The keys read past are kept in file order. file_1024 is not among them, because it was used as
  // the bitmap.
  EXPECT_EQ(other_keys, (std::vector<std::string>{"file_1024_night", "window_size_ratio", "zorder"}));
  const PanelWindow& gps = config.windows.at(1);
  // 16,32,48 is 0x10, 0x20, 0x30 with red in the lowest byte, which makes 0x302010.
  EXPECT_EQ(gps.background_colour, 0x302010u);
  ASSERT_TRUE(gps.size_mm);
  EXPECT_EQ(gps.size_mm->width, 300);
  ASSERT_TRUE(gps.pixel_size);
  EXPECT_EQ(gps.pixel_size->width, 300);
  // Sections that are not read are still recorded by name, in file order, but the file and gauge
  // keys inside them do not reach a window.
  ASSERT_EQ(config.other_sections.size(), 2u);
  EXPECT_EQ(config.other_sections[0].name, "Vcockpit01");
  EXPECT_EQ(config.other_sections[1].name, "Color");
  EXPECT_EQ(config.windows.size(), 2u);  // a virtual cockpit is no 2D window
}

TEST(PanelConfig, ACommentMayFollowAnyValueAndALineMayBeBlank) {
  // Both comment marks are tried straight after a value and after a blank. The numbers behind //
  // on the gauge line look like a width and a height, so the last check would fail if the comment
  // were cut too late.
  const PanelConfig config = parse_panel_config(
      "[Window00]   // main\n\n   \nfile=a.bmp;b\nident=3 // x\ngauge00=m!g, 1, 2 // 3, 4\n", "p.cfg");
  const PanelWindow& w = config.windows.at(0);
  EXPECT_EQ(w.file, "a.bmp");
  EXPECT_EQ(w.ident, "3");
  EXPECT_FALSE(w.gauges.at(0).width);
}

TEST(PanelConfig, TheFirstTitlesSectionNamesTheWindows) {
  // The second titles section tries to rename window 0 and to add window 1.
  const PanelConfig config = parse_panel_config(
      "[Window Titles]\nwindow00=Main\n[Window00]\n[Window Titles]\nwindow00=Other\nwindow01=Radio\n", "p.cfg");
  EXPECT_EQ(config.windows.at(0).title, "Main");
  // One title means that window01 from the second section was not merged in, and the whole
  // repeated section costs a single warning.
  EXPECT_EQ(config.titles.size(), 1u);
  EXPECT_EQ(config.warnings.size(), 1u);
}

// Notepad's "Unicode" and "Unicode big endian": the same panel as its ANSI text.
TEST(PanelConfig, AFileSavedAsUtf16IsReadAsItsText) {
  const std::string text = "[Window Titles]\r\nwindow00=Main\r\n[Window00]\r\ngauge00=a!b, 1, 2, 30, 40\r\n";
  for (const bool little : {true, false}) {
    std::string utf16 = little ? "\xFF\xFE" : "\xFE\xFF";
    // Each character becomes two bytes, the zero byte after it for little endian and before it for
    // big endian, which is enough as the text is plain ASCII. The braces matter: with parentheses,
    // std::string(c, '\0') would be c copies of a zero byte.
    for (const char c : text) utf16 += little ? std::string{c, '\0'} : std::string{'\0', c};
    const PanelConfig config = parse_panel_config(utf16, "p.cfg");
    ASSERT_EQ(config.windows.size(), 1u) << little;
    EXPECT_EQ(config.windows[0].title, "Main");
    expect_gauges(config.windows[0], {{"a", "b", 1, 2, 30, 40, "", 4}});
  }
}

TEST(PanelConfig, AMissingFileIsAnError) {
  try {
    load_panel_config("/nonexistent/panel.cfg");
    // Reached only when nothing was thrown; without it the test would pass on a load that
    // succeeds.
    FAIL();
  } catch (const PanelConfigError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/panel.cfg:1: cannot read the panel.cfg");
  }
}

}  // namespace
}  // namespace panelsim
