/*
 * Draws small made-up gauges and compares single pixels with values worked out by hand. Three
 * builders set up the scenes: a chain of still images, a dial with a needle, and a digit drum.
 * They return a FixtureGauge, which supplies bitmaps, brightness and element states, together with
 * pointers to its elements. A test changes flags, records or states first, then passes the root's
 * header through input() to be drawn. States and blanking are looked up by the address of an
 * element's header, so the elements must stay where they were made.
 */
#include "draw/gauge_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "draw/tests/fixture_gauge.h"

namespace panelsim {
namespace {

using gauge::DrawBright;
using gauge::DrawHidden;
using gauge::DrawTransparent;
using gauge::IconElement;
using gauge::MovingImageElement;
using gauge::NeedleElement;
using gauge::StaticImageElement;
using testing::Colour;
using testing::FixtureBitmap;
using testing::FixtureGauge;

// No channel is partly lit: 200 halves exactly to 100 in the dimming test, and none of these
// colours is the pure black that gets keyed out.
constexpr Colour Red{200, 0, 0}, Green{0, 200, 0}, Blue{0, 0, 200}, White{255, 255, 255};

// The pointers do not own their elements; use them only while `g` is alive.
struct Chain {
  FixtureGauge g;
  StaticImageElement* root;
  StaticImageElement* first;
  StaticImageElement* second;
};

// Root 8 x 8 red; `first` (id 2) a green 4 x 4 square at 0, 0 with a black pixel at 1, 1;
// `second` (id 3) a blue 2 x 2 square at 6, 6. Chained like the airspeed gauge.
Chain make_chain() {
  Chain c;
  c.g.add_bitmap(1, FixtureBitmap(8, 8, Red));
  FixtureBitmap square(4, 4, Green);
  square.set(1, 1, {0, 0, 0});
  c.g.add_bitmap(2, square);
  c.g.add_bitmap(3, FixtureBitmap(2, 2, Blue));
  c.root = &c.g.make<StaticImageElement>(gauge::KindStaticImage, 1);
  c.first = &c.g.make<StaticImageElement>(gauge::KindStaticImage, 2);
  c.second = &c.g.make<StaticImageElement>(gauge::KindStaticImage, 3, {6, 6});
  c.g.attach(c.root->header, {&c.first->header});
  // `second` hangs from `first`, not from the root, so a test that leaves `first` out can tell
  // whether the walk still goes down to its children.
  c.g.attach(c.first->header, {&c.second->header});
  return c;
}

Rgba px(Colour c) { return rgba(c.r, c.g, c.b); }

TEST(DrawGauge, ImageIsTheRootBitmapsSizeWithChildrenOverParents) {
  Chain c = make_chain();
  const RgbaImage image = draw_gauge(c.g.input(c.root->header));
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 8);
  EXPECT_EQ(image.at(7, 0), px(Red));
  EXPECT_EQ(image.at(0, 0), px(Green));
  EXPECT_EQ(image.at(7, 7), px(Blue));
}

// A module loaded again may hold its new bitmap where the old one lay, at the same size: the
// renderer kept from before draws the new one.
TEST(DrawGauge, ABitmapRewrittenInPlaceIsDrawnAnew) {
  Chain c = make_chain();
  // Both draws go through one renderer, so whatever it keeps from the first is there to mislead
  // the second.
  GaugeRenderer renderer;
  RgbaImage image;
  renderer.draw(c.g.input(c.root->header), image);
  ASSERT_EQ(image.at(7, 0), px(Red));
  c.g.rewrite_bitmap(1, FixtureBitmap(8, 8, White));
  renderer.draw(c.g.input(c.root->header), image);
  EXPECT_EQ(image.at(7, 0), px(White));
}

TEST(DrawGauge, TransparentKeysOutPureBlackOnly) {
  Chain c = make_chain();
  // Without the flag, black is a colour like any other and covers the red root.
  EXPECT_EQ(draw_gauge(c.g.input(c.root->header)).at(1, 1), rgba(0, 0, 0));
  c.first->header.draw_flags = DrawTransparent;
  const RgbaImage keyed = draw_gauge(c.g.input(c.root->header));
  EXPECT_EQ(keyed.at(1, 1), px(Red));
  EXPECT_EQ(keyed.at(2, 2), px(Green));
}

TEST(DrawGauge, HiddenOrBlankedSkipsTheElementButNotItsChildren) {
  Chain c = make_chain();
  c.first->header.draw_flags = DrawHidden;
  RgbaImage image = draw_gauge(c.g.input(c.root->header));
  EXPECT_EQ(image.at(0, 0), px(Red));
  EXPECT_EQ(image.at(7, 7), px(Blue));

  c.first->header.draw_flags = 0;
  // The flags are cleared first, so that only the blanking can keep `first` from being drawn.
  c.g.blanked.insert(&c.first->header);
  image = draw_gauge(c.g.input(c.root->header));
  EXPECT_EQ(image.at(0, 0), px(Red));
  EXPECT_EQ(image.at(7, 7), px(Blue));

  c.g.blanked.clear();
  c.root->header.draw_flags = DrawHidden;  // the picture keeps the root's size, on black
  image = draw_gauge(c.g.input(c.root->header));
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.at(7, 0), rgba(0, 0, 0));
  EXPECT_EQ(image.at(0, 0), px(Green));
}

TEST(DrawGauge, NightDimmingSparesBrightElements) {
  Chain c = make_chain();
  // Half brightness takes 200 to 100 in the root and in `first`, while the blue of `second`,
  // marked bright, stays at 200.
  c.g.brightness = 0.5;
  c.second->header.draw_flags = DrawBright;
  const RgbaImage image = draw_gauge(c.g.input(c.root->header));
  EXPECT_EQ(image.at(7, 0), rgba(100, 0, 0));
  EXPECT_EQ(image.at(0, 0), rgba(0, 100, 0));
  EXPECT_EQ(image.at(7, 7), px(Blue));
}

TEST(DrawGauge, TreeFaultsAreErrorsNamingTheBitmap) {
  Chain c = make_chain();
  c.second->header.bitmap_id = 99;
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the error
  // and checks its type. If nothing is thrown, the outer check fails.
  EXPECT_THROW(
      {
        try {
          draw_gauge(c.g.input(c.root->header));
        } catch (const DrawError& e) {
          EXPECT_STREQ(e.what(), "bitmap 99: not in the module");
          throw;
        }
      },
      DrawError);
  c.second->header.bitmap_id = 3;
  // Id 3 can be found again, but three bytes are too few for a picture: a damaged bitmap must give
  // the same type of error as an absent one.
  c.g.add_raw(3, {40, 0, 0});
  EXPECT_THROW(draw_gauge(c.g.input(c.root->header)), DrawError);
  // Adding under an id already in use replaces what was there, so the same tree can be drawn
  // again.
  c.g.add_bitmap(3, FixtureBitmap(2, 2, Blue));
  EXPECT_NO_THROW(draw_gauge(c.g.input(c.root->header)));
}

// A 61 x 61 black dial with a needle turning about its centre pixel 30, 30.
struct Dial {
  FixtureGauge g;
  StaticImageElement* root;
  NeedleElement* needle;
};

// `pivot` is a place in the needle's own bitmap; it is the point laid on 30, 30 of the dial and
// turned about.
Dial make_dial(FixtureBitmap needle_bitmap, gauge::PixelPoint pivot) {
  Dial d;
  d.g.add_bitmap(1, FixtureBitmap(61, 61));
  d.g.add_bitmap(2, needle_bitmap);
  d.root = &d.g.make<StaticImageElement>(gauge::KindStaticImage, 1);
  d.needle = &d.g.make<NeedleElement>(gauge::KindNeedle, 2, {30, 30});
  d.needle->header.pivot = pivot;
  d.g.attach(d.root->header, {&d.needle->header});
  return d;
}

// A white shaft 21 x 3 pointing along +x from its pivot at 0, 1.
FixtureBitmap shaft() { return FixtureBitmap(21, 3, White); }

// The dial's pixel at a distance from its centre, with degrees clockwise from straight up. Picture
// rows count downwards, hence the minus on y: 19 pixels out is 30, 11 at 0 degrees and 49, 30 at
// 90.
gauge::PixelPoint along(double degrees, double distance) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {30 + static_cast<int>(std::lround(distance * std::sin(r))),
          30 - static_cast<int>(std::lround(distance * std::cos(r)))};
}

TEST(DrawGauge, NeedlePointsClockwiseFromStraightUp) {
  for (double degrees : {0.0, 45.0, 90.0, 135.0, 180.0, 250.0, 315.0}) {
    Dial d = make_dial(shaft(), {0, 1});
    d.g.states[&d.needle->header].needle_degrees = degrees;
    const RgbaImage image = draw_gauge(d.g.input(d.root->header));
    // The shaft reaches 20 pixels from its pivot, so 19 is just inside the tip and 24 is past it.
    // The point 5 pixels behind the pivot catches a needle turned the wrong way round. The tip
    // need only be brighter than 200, as smoothing may dim it.
    const gauge::PixelPoint tip = along(degrees, 19), behind = along(degrees + 180, 5);
    EXPECT_GT(red_of(image.at(tip.x, tip.y)), 200u) << degrees << " degrees";
    EXPECT_EQ(red_of(image.at(behind.x, behind.y)), 0u) << degrees << " degrees";
    EXPECT_EQ(red_of(image.at(along(degrees, 24).x, along(degrees, 24).y)), 0u) << degrees << " degrees";
  }
}

TEST(DrawGauge, NeedleAtRestPointsUpAndItsEdgesAreSmooth) {
  Dial d = make_dial(shaft(), {0, 1});
  RgbaImage image = draw_gauge(d.g.input(d.root->header));
  EXPECT_EQ(image.at(30, 11), rgba(255, 255, 255));  // exact at right angles
  EXPECT_EQ(image.at(30, 30), rgba(255, 255, 255));  // the pivot pixel lands on the position

  d.g.states[&d.needle->header].needle_degrees = 30;
  image = draw_gauge(d.g.input(d.root->header));
  int partial = 0;
  // Counts pixels between black and white, which a slanting edge has only if it is blended.
  for (Rgba p : image.pixels) partial += red_of(p) > 20 && red_of(p) < 235;
  EXPECT_GT(partial, 10);
}

TEST(DrawGauge, NeedlePivotMayLieOutsideItsBitmap) {
  // A 5 x 3 marker whose pivot is 10 pixels to its left: it rides 10 to 14 pixels out.
  Dial d = make_dial(FixtureBitmap(5, 3, White), {-10, 1});
  // At 90 degrees the bitmap lies unturned, so its column c lands at x = 30 + 10 + c, which is 40
  // to 44.
  d.g.states[&d.needle->header].needle_degrees = 90;
  const RgbaImage image = draw_gauge(d.g.input(d.root->header));
  for (int x = 40; x <= 44; ++x) EXPECT_EQ(image.at(x, 30), rgba(255, 255, 255)) << x;
  EXPECT_EQ(image.at(39, 30), rgba(0, 0, 0));
  EXPECT_EQ(image.at(30, 30), rgba(0, 0, 0));
}

TEST(DrawGauge, NeedleGroundIsKeyedOut) {
  FixtureBitmap bitmap(21, 5);  // black ground, white shaft on rows 1 to 3
  bitmap.fill(0, 1, 21, 3, White);
  Dial d = make_dial(bitmap, {0, 2});
  // A red dial replaces the black one, on which a black needle ground could not be seen. Pointing
  // up, bitmap row r stands at x = 28 + r: x 28 is row 0, ground, and x 30 is row 2, shaft. The
  // needle has no transparent flag set, yet its ground must vanish.
  d.g.add_bitmap(1, FixtureBitmap(61, 61, Red));
  const RgbaImage image = draw_gauge(d.g.input(d.root->header));
  EXPECT_EQ(image.at(28, 20), px(Red));
  EXPECT_EQ(image.at(30, 20), rgba(255, 255, 255));
}

// Drums: cell d of the strip is filled with colour (10 + 20 d, 0, 0).
Colour digit(int d) { return {static_cast<std::uint8_t>(10 + 20 * ((d % 10 + 10) % 10)), 0, 0}; }

struct Drum {
  FixtureGauge g;
  StaticImageElement* root;
  MovingImageElement* drum;
};

// A rolling strip has 9 extra rows at each end, the end of a nine above the zero and the start of
// a zero below the nine, so the window finds a neighbour at both ends. Bitmap 13 has the window's
// height.
Drum make_drum(bool rolling) {
  Drum d;
  const int wrap = rolling ? 9 : 0, window = rolling ? 46 : 28;
  FixtureBitmap strip(4, 320 + 2 * wrap);
  // Adding 320 before dividing and taking off 10 after keeps the division from rounding a negative
  // number towards zero. Row 0 of a rolling strip gives 311 / 32 - 10 = -1, a nine; without it, -9
  // / 32 would give 0.
  for (int row = 0; row < strip.height; ++row) strip.fill(0, row, 4, 1, digit((row - wrap + 320) / 32 - 10));
  d.g.add_bitmap(1, FixtureBitmap(10, 60, Blue));
  d.g.add_bitmap(10, strip);
  d.g.add_bitmap(13, FixtureBitmap(4, window, {1, 1, 1}));
  d.root = &d.g.make<StaticImageElement>(gauge::KindStaticImage, 1);
  d.drum = &d.g.make<MovingImageElement>(gauge::KindMovingImage, 10, {2, 5});
  d.drum->y_max = rolling ? 10 : 9;
  d.g.attach(d.root->header, {&d.drum->header});
  return d;
}

TEST(DrawGauge, SteppingDrumShowsTheDigitOfItsValueInTheWholeWindow) {
  for (int value = 0; value <= 9; ++value) {
    Drum d = make_drum(false);
    d.g.states[&d.drum->header].moving_y = value;
    const RgbaImage image = draw_gauge(d.g.input(d.root->header));
    // The window is 28 rows of a 32-row cell, so no neighbour may show in it. The pixels checked
    // next lie just above, below and to the right of the drum, which covers columns 2 to 5.
    for (int row = 5; row < 5 + 28; ++row) ASSERT_EQ(image.at(3, row), px(digit(value))) << value << " row " << row;
    EXPECT_EQ(image.at(3, 4), px(Blue));
    EXPECT_EQ(image.at(3, 33), px(Blue));
    EXPECT_EQ(image.at(6, 10), px(Blue));
  }
}

TEST(DrawGauge, RollingDrumCentresItsDigitWithItsNeighboursShowing) {
  for (int value = 0; value <= 9; ++value) {
    Drum d = make_drum(true);
    d.g.states[&d.drum->header].moving_y = value;
    const RgbaImage image = draw_gauge(d.g.input(d.root->header));
    // Window rows 0 to 6: the digit before; 7 to 38: the digit; 39 to 45: the digit after.
    EXPECT_EQ(image.at(3, 5 + 6), px(digit(value - 1))) << value;
    EXPECT_EQ(image.at(3, 5 + 7), px(digit(value))) << value;
    EXPECT_EQ(image.at(3, 5 + 38), px(digit(value))) << value;
    EXPECT_EQ(image.at(3, 5 + 39), px(digit(value + 1))) << value;
  }
}

TEST(DrawGauge, RollingDrumTurnsFromNineOnToZero) {
  // Values past either end stay at that end: 12 shows 0 like 10, not 2, and -3 shows 0, not 7.
  // Between digits the strip moves 32 rows per unit: at 4.6 the four has moved up about 19 rows
  // and ends near row 19, so centre row 23 shows the five; at 4.4 it ends near row 25 and still
  // covers it.
  const struct {
    double value;
    int centre_digit;
  } cases[] = {{9.9, 0}, {10.0, 0}, {12.0, 0}, {-3.0, 0}, {4.6, 5}, {4.4, 4}};
  for (auto c : cases) {
    Drum d = make_drum(true);
    d.g.states[&d.drum->header].moving_y = c.value;
    const RgbaImage image = draw_gauge(d.g.input(d.root->header));
    EXPECT_EQ(image.at(3, 5 + 23), px(digit(c.centre_digit))) << c.value;
  }
}

TEST(DrawGauge, IconShowsTheImageOfItsSourceValueClamped) {
  const Colour colours[] = {Red, Green, Blue, White};
  const struct {
    std::int32_t value;
    int image;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-1, 0}};
  for (auto c : cases) {
    FixtureGauge g;
    g.add_bitmap(1, FixtureBitmap(6, 6));
    // Image i of an icon has id 100 + 3 * i, here 100 to 109. Unclamped, the value 7 would ask for
    // bitmap 121, which does not exist.
    for (int i = 0; i < 4; ++i) g.add_bitmap(100 + 3 * i, FixtureBitmap(2, 2, colours[i]));
    auto& root = g.make<StaticImageElement>(gauge::KindStaticImage, 1);
    auto& icon = g.make<IconElement>(gauge::KindIcon, 100, {3, 3});
    icon.image_count = 4;
    icon.source.value.whole = c.value;
    g.attach(root.header, {&icon.header});
    const RgbaImage image = draw_gauge(g.input(root.header));
    EXPECT_EQ(image.at(4, 4), px(colours[c.image])) << "value " << c.value;
  }
}

TEST(DrawGauge, AbsurdRecordsAndStatesDrawNothingOutsideTheImage) {
  constexpr std::int32_t Big = std::numeric_limits<std::int32_t>::max(),
                         Small = std::numeric_limits<std::int32_t>::min();
  // The extremes overflow an int as soon as a size or offset is added or taken away. The last two
  // places lie near the corners, where a picture may be partly inside.
  const gauge::PixelPoint places[] = {{Big, Big}, {Small, Small}, {Big, 0}, {0, Small}, {-3, -3}, {59, 59}};
  // None of these can be converted to an int, so they have to be caught before they become a row
  // or an angle's pixel.
  const double values[] = {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()};
  for (gauge::PixelPoint at : places) {
    for (double value : values) {
      Drum d = make_drum(true);
      d.drum->header.position = at;
      // Limit and value are the same here, so a plain quotient of the two would be NaN for
      // infinity as well.
      d.drum->y_max = value;
      d.g.states[&d.drum->header].moving_y = value;
      EXPECT_NO_THROW(draw_gauge(d.g.input(d.root->header)));

      // The same extreme place serves as pivot and as position, so the two can meet in one sum.
      Dial n = make_dial(shaft(), at);
      n.needle->header.position = at;
      n.g.states[&n.needle->header].needle_degrees = value;
      EXPECT_NO_THROW(draw_gauge(n.g.input(n.root->header)));
    }
  }
}

}  // namespace
}  // namespace panelsim
