/*
 * Checks the panel.cfg edits as pure text, with no file written. A table of before and after texts
 * drives add_popup, a second add_popup on its result, and remove_popup on the same result, so each
 * row proves the add, its repeat and its undoing together. Further tests start from the table's
 * first row and change the added text as a pilot might, to see which changes remove_popup accepts
 * and which make it leave the window alone. The rest cover refusals, the pack's own fragment and
 * the text encodings.
 */
#include "panel_edit.h"

#include <gtest/gtest.h>

#include "panel_cfg/panel_config.h"
#include "panel_texts.h"
#include "text_encoding.h"

namespace pack_setup {
namespace {

// The section that adding short_popup() should write as window 01 to a CR LF file. Rows that
// expect another number, ident or line end spell the section out instead.
const std::string PopCrlf = "[Window01]\r\nsize_mm=10,10\r\nident=77\r\ngauge00=a!a, 0, 0\r\n";

struct AddCase {
  const char* what;
  std::string before, after;
  std::string removed;  // what remove gives back; "" when it is `before` byte for byte
};

const AddCase AddCases[] = {
    {"a gap in the window titles: the number missing, which the simulator offers (and Radio again)",
     "[Window Titles]\r\nWindow00=Main\r\nWindow02=Radio\r\n\r\n[Window00]\r\nsize_mm=1,1\r\n\r\n"
     "[Window02]\r\nsize_mm=1,1\r\n",
     "[Window Titles]\r\nWindow00=Main\r\nWindow02=Radio\r\nWindow01=Pop\r\n\r\n[Window00]\r\nsize_mm=1,1\r\n\r\n"
     "[Window02]\r\nsize_mm=1,1\r\n\r\n[Window01]\r\nsize_mm=10,10\r\nident=77\r\ngauge00=a!a, 0, 0\r\n",
     ""},
    {"titles without a gap: the number after them, past a section no title names",
     "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\n[Window00]\r\nsize_mm=1,1\r\n[Window01]\r\n"
     "size_mm=1,1\r\n[Window05]\r\nsize_mm=1,1\r\n",
     "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radio\r\nWindow02=Pop\r\n[Window00]\r\nsize_mm=1,1\r\n"
     "[Window01]\r\nsize_mm=1,1\r\n[Window05]\r\nsize_mm=1,1\r\n\r\n"
     "[Window02]\r\nsize_mm=10,10\r\nident=77\r\ngauge00=a!a, 0, 0\r\n",
     ""},
    {"no [Window Titles] and no window: one is added before the first section, comments above stay first",
     "// my panel\r\n[Vcockpit01]\r\nsize_mm=1,1\r\n",
     "// my panel\r\n[Window Titles]\r\nWindow00=Pop\r\n\r\n[Vcockpit01]\r\nsize_mm=1,1\r\n\r\n"
     "[Window00]\r\nsize_mm=10,10\r\nident=77\r\ngauge00=a!a, 0, 0\r\n",
     "// my panel\r\n[Window Titles]\r\n\r\n[Vcockpit01]\r\nsize_mm=1,1\r\n"},
    {"a file with LF line ends only gets LF lines", "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=1,1\n",
     "[Window Titles]\nWindow00=Main\nWindow01=Pop\n[Window00]\nsize_mm=1,1\n\n[Window01]\nsize_mm=10,10\n"
     "ident=77\ngauge00=a!a, 0, 0\n",
     ""},
    {"a last line without a line end gets one", "[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\nsize_mm=1,1",
     "[Window Titles]\r\nWindow00=Main\r\nWindow01=Pop\r\n[Window00]\r\nsize_mm=1,1\r\n\r\n" + PopCrlf,
     "[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\nsize_mm=1,1\r\n"},
    {"window written in the file's own case", "[window titles]\r\nwindow00=Main\r\n[WINDOW00]\r\nsize_mm=1,1\r\n",
     "[window titles]\r\nwindow00=Main\r\nwindow01=Pop\r\n[WINDOW00]\r\nsize_mm=1,1\r\n\r\n[WINDOW01]\r\n"
     "size_mm=10,10\r\nident=77\r\ngauge00=a!a, 0, 0\r\n",
     ""},
    {"the pack's ident held by another window: the next free number",
     "[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\nident=77\r\n",
     "[Window Titles]\r\nWindow00=Main\r\nWindow01=Pop\r\n[Window00]\r\nident=77\r\n\r\n[Window01]\r\n"
     "size_mm=10,10\r\nident=78\r\ngauge00=a!a, 0, 0\r\n",
     ""},
    {"after the last window's last key: its trailing comment and the sections after it stay in place",
     "[Window Titles]\r\nWindow00=Main ; first\r\n\r\n[Window00]\r\nsize_mm=1,1  // wide\r\n\r\n// the 3D cockpit\r\n"
     "[Vcockpit01]\r\ngauge00=x!x, 0, 0\r\n[Default View]\r\nX=0\r\n",
     "[Window Titles]\r\nWindow00=Main ; first\r\nWindow01=Pop\r\n\r\n[Window00]\r\nsize_mm=1,1  // wide\r\n\r\n" +
         PopCrlf + "\r\n// the 3D cockpit\r\n[Vcockpit01]\r\ngauge00=x!x, 0, 0\r\n[Default View]\r\nX=0\r\n",
     ""},
    {"[Window Titles] last in the file, without a line end",
     "[Window00]\r\nsize_mm=1,1\r\n[Window Titles]\r\nWindow00=Main",
     "[Window00]\r\nsize_mm=1,1\r\n\r\n" + PopCrlf + "[Window Titles]\r\nWindow00=Main\r\nWindow01=Pop\r\n",
     "[Window00]\r\nsize_mm=1,1\r\n[Window Titles]\r\nWindow00=Main\r\n"},
};

TEST(PanelEdit, AddsTheFewestLinesAndRemoveTakesThemOut) {
  for (const AddCase& c : AddCases) {
    SCOPED_TRACE(c.what);
    const PanelEdit added = add_popup(c.before, "p.cfg", short_popup());
    EXPECT_EQ(added.outcome, EditOutcome::Added);
    EXPECT_EQ(added.text, c.after);

    // The second add works on the first one's output and must find the window there, under the
    // same number, without changing a byte. Otherwise running the setup twice would put in two
    // windows.
    const PanelEdit again = add_popup(added.text, "p.cfg", short_popup());
    EXPECT_EQ(again.outcome, EditOutcome::AlreadyThere);
    EXPECT_EQ(again.text, added.text);
    EXPECT_EQ(again.window, added.window);

    const PanelEdit removed = remove_popup(added.text, "p.cfg", short_popup());
    EXPECT_EQ(removed.outcome, EditOutcome::Removed);
    EXPECT_EQ(removed.text, c.removed.empty() ? c.before : c.removed);
  }
}

// A panel.cfg in the manner of a real aircraft's: the diff is exactly the title entry after
// "Window03=GPS" and a blank line plus the section after the GPS window's last gauge.
TEST(PanelEdit, RealPanelGetsTheTitleAndTheSectionOnly) {
  const std::string before = panel_fixture("trijet.cfg");
  const PanelEdit added = add_popup(before, "trijet.cfg", pack_popup());
  ASSERT_EQ(added.outcome, EditOutcome::Added);
  EXPECT_EQ(added.window, 2);  // in the gap the old radio stack left: the simulator offers it
  EXPECT_EQ(added.text, panel_fixture("trijet_added.cfg"));

  const panelsim::PanelConfig read = panelsim::parse_panel_config(added.text, "trijet.cfg");
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list of warnings.
  EXPECT_TRUE(read.warnings.empty()) << read.where(read.warnings.front().line) << read.warnings.front().what;
  const panelsim::PanelWindow* window = read.window(2);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title, "Airliner gauges");
  EXPECT_EQ(window->gauges.size(), 4u);
  EXPECT_EQ(remove_popup(added.text, "trijet.cfg", pack_popup()).text, before);
}

TEST(PanelEdit, PilotsOtherChangesStayWhenTheLinesComeOut) {
  const std::string added = add_popup(AddCases[0].before, "p.cfg", short_popup()).text;
  std::string edited = added;
  // 13 is the length of "Window00=Main", so only that text is swapped and the rest of the line
  // stays. The same two edits are made to the text from before the add, which gives the expected
  // result: the pilot's changes without the pack's lines.
  edited.replace(edited.find("Window00=Main"), 13, "Window00=Main panel");
  edited += "[Window04]\r\nsize_mm=2,2\r\n";
  std::string expected = AddCases[0].before;
  expected.replace(expected.find("Window00=Main"), 13, "Window00=Main panel");
  expected += "[Window04]\r\nsize_mm=2,2\r\n";
  const PanelEdit removed = remove_popup(edited, "p.cfg", short_popup());
  EXPECT_EQ(removed.outcome, EditOutcome::Removed);
  EXPECT_EQ(removed.text, expected);
}

struct ChangedCase {
  const char* what;
  std::string from, to;
};

TEST(PanelEdit, ChangedLinesAreLeftAndSaidSo) {
  const std::string added = add_popup(AddCases[0].before, "p.cfg", short_popup()).text;
  const ChangedCase cases[] = {
      {"a gauge moved", "gauge00=a!a, 0, 0", "gauge00=a!a, 5, 0"},
      {"a line added to the section", "ident=77\r\n", "ident=77\r\nvisible=1\r\n"},
      {"a comment on the title", "Window01=Pop", "Window01=Pop ; mine"},
      {"a comment inside the section", "ident=77\r\n", "ident=77\r\n// keep\r\n"},
      {"the title renamed", "Window01=Pop", "Window01=My gauges"},
  };
  for (const ChangedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy of the added text, so the changes do not pile up.
    std::string text = added;
    text.replace(text.find(c.from), c.from.size(), c.to);
    const PanelEdit edit = remove_popup(text, "p.cfg", short_popup());
    EXPECT_EQ(edit.outcome, EditOutcome::LeftChanged);
    EXPECT_EQ(edit.text, text);
    // Add must still recognise the changed window and not put in a second one, even in the last
    // case, where no title says "Pop" any more.
    EXPECT_EQ(add_popup(text, "p.cfg", short_popup()).outcome, EditOutcome::AlreadyThere);
    EXPECT_EQ(
        describe(edit, "p.cfg", short_popup()),
        "p.cfg:12: [Window01] \"Pop\" was changed since it was added, so it is left as it is (take it out by hand "
        "if you no longer want it)");
  }
}

TEST(PanelEdit, NothingToRemoveFromAPanelWithoutTheWindow) {
  const PanelEdit edit = remove_popup(AddCases[0].before, "p.cfg", short_popup());
  EXPECT_EQ(edit.outcome, EditOutcome::NotThere);
  EXPECT_EQ(edit.text, AddCases[0].before);
  EXPECT_EQ(describe(edit, "p.cfg", short_popup()), "p.cfg: holds no \"Pop\" window; nothing changed");
}

// Returns the refusal's message, or "no error" when add_popup accepts the text, so an edit that
// should have been refused shows up as a plain mismatch of strings.
std::string add_error(const std::string& text) {
  try {
    add_popup(text, "p.cfg", short_popup());
  } catch (const PanelEditError& e) {
    return e.what();
  }
  return "no error";
}

TEST(PanelEdit, RefusesWhatItCannotEditSafely) {
  std::string full = "[Window Titles]\r\n";
  // Titles 00 to 99, padded to two digits (7 gives Window07), leave no number free. None of them
  // has a section, so the titles alone are enough to use the numbers up.
  for (int n = 0; n <= 99; ++n) full += "Window" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "=w\r\n";
  EXPECT_EQ(add_error(full),
            "p.cfg:1: every window number up to 99 is in use; nothing changed (remove a window you no longer use, "
            "then run this again)");
  // The number the titles lack held by a window no title names (or no titles at all): no
  // number the simulator would offer, short of renumbering the pilot's windows.
  const std::string untitled = " has no title, and window0";
  EXPECT_EQ(add_error("[Window Titles]\r\nWindow00=Main\r\n[Window00]\r\nsize_mm=1,1\r\n[Window01]\r\n"),
            "p.cfg:5: [Window01] has no title, and window01 is the first number [Window Titles] lacks, the only one "
            "the simulator would offer the pack's window under; nothing changed (give [Window01] a title, or remove "
            "it, then run this again)");
  EXPECT_EQ(add_error("// my panel\r\n[Window00]\r\nsize_mm=1,1\r\n").rfind("p.cfg:2: [Window00]" + untitled, 0), 0u);
  // Whatever the host's reader refuses (a gauge line the simulator cannot place), with its line.
  EXPECT_EQ(add_error("[Window00]\r\nsize_mm=1,1\r\ngauge00=no module, 1, 2\r\n").rfind("p.cfg:3: gauge00", 0), 0u);
}

TEST(PopupWindow, ThePacksFragmentGivesItsTitleAndSectionLines) {
  const PopupWindow popup = pack_popup();
  EXPECT_EQ(popup.title, "Airliner gauges");
  // Stops the test here on a wrong count, since front() and back() on an empty vector are
  // undefined.
  ASSERT_EQ(popup.lines.size(), 8u);
  EXPECT_EQ(popup.lines.front(), "size_mm=536,356");
  EXPECT_EQ(popup.lines.back(), "gauge03=MUOR_RADIO_NAV2!muor_radio_nav2, 377, 183, 149, 163");
}

TEST(TextEncoding, EveryFormComesBackByteForByte) {
  // The UTF-16 text holds zero bytes, so its length is given: 2 bytes of mark and six 2-byte units
  // make 14. The literal is split after \xFE because the letter a would otherwise be read as one
  // more hex digit of that escape. The first form is not valid UTF-8 and must still come back
  // unchanged.
  const std::string forms[] = {
      "plain \xE9\xE8 8-bit\r\n", "\xEF\xBB\xBFUTF-8 \xC3\xA9\r\n",
      std::string("\xFF\xFE"
                  "a\0\xE9\0\x3D\xD8\x00\xDE\r\0\n\0",
                  14),  // a, e-acute, U+1F600, CR LF
  };
  for (const std::string& bytes : forms) {
    const auto text = decode_text(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(encode_text(text->encoding, text->text), bytes);
  }
  EXPECT_EQ(decode_text(std::string("\xFF\xFE"
                                    "a\0\xE9\0\x3D\xD8\x00\xDE\r\0\n\0",
                                    14))
                ->text,
            "a\xC3\xA9\xF0\x9F\x98\x80\r\n");
  // Broken UTF-16 must give no result at all. If the bad unit were dropped or replaced, the file
  // could not be written back byte for byte; with an empty result the command refuses the file
  // instead.
  EXPECT_FALSE(
      decode_text(std::string("\xFF\xFE"
                              "a",
                              3)));  // odd length
  EXPECT_FALSE(
      decode_text(std::string("\xFF\xFE"
                              "\x00\xDC",
                              4)));  // a lone low surrogate
}

}  // namespace
}  // namespace pack_setup
