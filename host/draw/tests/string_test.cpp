/*
 * Checks the way of text from font choice and byte decoding to drawn pixels. The drawing tests set
 * up a gauge with one text field through make_text, render it with draw_gauge, cut the field's box
 * out and measure its ink with ink_of. Positions that depend on the font's shapes are checked
 * within a tolerance.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "draw/gauge_renderer.h"
#include "draw/tests/fixture_gauge.h"
#include "draw/text_renderer.h"

namespace panelsim {
namespace {

using testing::FixtureBitmap;
using testing::FixtureGauge;

// The families expected here need the Liberation fonts installed and the Windows faces absent,
// since a face found under its own name is kept.
TEST(FindFont, MissingWindowsFacesGetMetricCompatibleStandIns) {
  EXPECT_EQ(find_font("Courier New", 400).family, "Liberation Mono");
  EXPECT_EQ(find_font("Arial", 700).family, "Liberation Sans");
  EXPECT_FALSE(find_font("Arial", 700).embolden);  // Liberation Sans has a bold face
  EXPECT_FALSE(find_font("No Such Face At All", 400).file.empty());
}

TEST(WindowsText, UpperHalfIsCodePage1252) {
  // 0x80 comes from the code page's own table, while 0xE9 has the same number in Latin-1.
  EXPECT_EQ(from_windows_text("A\x80\xE9"), std::u32string(U"A\u20AC\u00E9"));
  EXPECT_EQ(from_utf8("A\xE2\x82\xAC\xC3\xA9"), std::u32string(U"A\u20AC\u00E9"));
  // A three-byte sequence cut short: the lead byte and the stray byte after it each give one
  // replacement character.
  EXPECT_EQ(from_utf8("\xE2\x82"), std::u32string(U"\uFFFD\uFFFD"));
}

// A panel.cfg's title names a picture and a file: Windows text and UTF-8 both come out as UTF-8.
TEST(WindowsText, TextOfEitherKindComesOutAsUtf8) {
  struct Case {
    const char* written;
    const char* utf8;
  };
  // The literals are split because b and d are hex digits, which an \x escape would otherwise take
  // in.
  const Case cases[] = {
      {"\xDC"
       "berkopf P\xE9"
       "dale",
       "\xC3\x9C"
       "berkopf P\xC3\xA9"
       "dale"},
      {"\xC3\x9C"
       "berkopf",
       "\xC3\x9C"
       "berkopf"},
      {"Fuel \x80 1", "Fuel \xE2\x82\xAC 1"},
      {"Main Panel", "Main Panel"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_of_either(c.written), c.utf8) << c.written;
}

struct Ink {
  // The limits start beyond any pixel, so the first ink pixel sets all four; with no ink they stay
  // as they are and mean nothing.
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, count = 0;
  Rgba brightest = 0;
};

// Pixels of the box that are not its ground colour.
Ink ink_of(const RgbaImage& image, Rgba ground) {
  Ink ink;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba p = image.at(x, y);
      if (p == ground) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ++ink.count;
      if (red_of(p) > red_of(ink.brightest)) ink.brightest = p;
    }
  }
  return ink;
}

// A gauge with one text field. The text element points into buffer, so the struct must stay where
// it is once make_text has filled it.
struct TextGauge {
  FixtureGauge g;
  gauge::StaticImageElement* root;
  gauge::StringElement* text;
  char buffer[7] = {};
};

// A radio-like text field: 97 x 26 at 17, 19 on a grey face, red Courier New on black.
void make_text(TextGauge& t, const char* shown) {
  t.g.add_bitmap(1, FixtureBitmap(140, 70, {152, 152, 152}));
  t.root = &t.g.make<gauge::StaticImageElement>(gauge::KindStaticImage, 1);
  t.text = &t.g.make<gauge::StringElement>(gauge::KindString, -1, {17, 19});
  t.text->box_size = {97, 26};
  // The low byte is red, unlike the order in which rgba takes its arguments.
  t.text->text_colour = 0x0000FF;
  t.text->back_colour = 0x000000;
  std::strcpy(t.text->font_name, "Courier New");
  t.text->font_weight = 400;
  t.text->font_charset = 1;
  // 0x20 for a single line, with 0x01 and 0x04 to centre it across and down.
  t.text->text_format = 0x25;
  t.text->max_chars = 6;
  // Six characters at most are copied, so the seventh byte of the zeroed buffer still ends the
  // text.
  std::strncpy(t.buffer, shown, 6);
  t.text->text = t.buffer;
  t.g.attach(t.root->header, {&t.text->header});
}

TEST(DrawString, CentredTextSitsInTheMiddleOfItsFilledBox) {
  TextGauge t;
  make_text(t, "110.30");
  const RgbaImage image = draw_gauge(t.g.input(t.root->header));
  EXPECT_EQ(image.at(17, 19), rgba(0, 0, 0));        // box corner: back colour
  EXPECT_EQ(image.at(16, 19), rgba(152, 152, 152));  // outside the box: the face
  EXPECT_EQ(image.at(17 + 97, 19), rgba(152, 152, 152));

  // The box is cut out so that the grey face does not count as ink and positions count from the
  // box's corner.
  RgbaImage box(97, 26);
  for (int y = 0; y < 26; ++y) {
    for (int x = 0; x < 97; ++x) box.at(x, y) = image.at(17 + x, 19 + y);
  }
  const Ink ink = ink_of(box, rgba(0, 0, 0));
  // Stops here if nothing was drawn, as the ink's limits would be meaningless below.
  ASSERT_GT(ink.count, 50);
  // The middle of columns 0 to 96 is 48 and of rows 0 to 25 is 12.5. The height gets more room,
  // since digits do not fill their cell evenly.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 48.0, 1.5);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 12.5, 3.0);
  EXPECT_GT(ink.right - ink.left, 60);  // six characters of a 26-pixel Courier cell
  EXPECT_LT(ink.right - ink.left, 90);
  EXPECT_EQ(ink.brightest, rgba(255, 0, 0));  // 0x0000FF is red
}

TEST(DrawString, TextStopsAtMaxCharsAndAnEmptyBufferDrawsTheBox) {
  TextGauge longer, shorter;
  make_text(longer, "888888");
  make_text(shorter, "88888");
  // The buffer still holds six digits; only the limit makes it equal to the five-digit gauge.
  longer.text->max_chars = 5;
  EXPECT_EQ(draw_gauge(longer.g.input(longer.root->header)).pixels,
            draw_gauge(shorter.g.input(shorter.root->header)).pixels);

  TextGauge empty;
  make_text(empty, "");
  // With no text pointer at all the box must still be filled.
  empty.text->text = nullptr;
  const RgbaImage image = draw_gauge(empty.g.input(empty.root->header));
  EXPECT_EQ(image.at(60, 30), rgba(0, 0, 0));
}

TEST(DrawString, LeftAlignedTextStartsAtTheBoxEdge) {
  TextGauge t;
  make_text(t, "1");
  t.text->text_format = 0x20;  // left, top, single line
  const RgbaImage image = draw_gauge(t.g.input(t.root->header));
  RgbaImage box(97, 26);
  for (int y = 0; y < 26; ++y) {
    for (int x = 0; x < 97; ++x) box.at(x, y) = image.at(17 + x, 19 + y);
  }
  const Ink ink = ink_of(box, rgba(0, 0, 0));
  // A single centred digit would lie near column 48, so ink ending before 20 shows the left
  // alignment.
  EXPECT_LT(ink.right, 20);
}

}  // namespace
}  // namespace panelsim
