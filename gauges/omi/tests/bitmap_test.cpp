// The committed artwork: exact sizes, 8 bits per pixel, the lit discs exactly where the
// marker image places them and over the face's lenses, the legend's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bitmap_reader.h"

namespace {

using omi_test::Bitmap;
using omi_test::Colour;
using omi_test::read_bitmap;

Bitmap load(const char* file) { return read_bitmap(std::string(OMI_BITMAPS) + "/" + file); }

struct Box {
  int left, top, right, bottom;  // inclusive
  bool operator==(const Box&) const = default;
};

// The smallest box holding every pixel that is not transparent black, or an empty box.
Box ink_box(const Bitmap& b) {
  Box box{b.width, b.height, -1, -1};
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (b.at(x, y).black()) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  }
  return box;
}

TEST(OmiBitmaps, SizesAndFormat) {
  struct Expected {
    const char* file;
    int width, height;
  };
  for (const Expected& e :
       {Expected{"face.bmp", 75, 136}, Expected{"marker_none.bmp", 27, 93}, Expected{"marker_outer.bmp", 27, 93},
        Expected{"marker_middle.bmp", 27, 93}, Expected{"marker_inner.bmp", 27, 93}, Expected{"yd_off.bmp", 33, 69}}) {
    const Bitmap b = load(e.file);  // throws unless 8 bits per pixel, uncompressed
    EXPECT_EQ(b.width, e.width) << e.file;
    EXPECT_EQ(b.height, e.height) << e.file;
  }
}

TEST(OmiBitmaps, NoMarkerIsAllBlack) { EXPECT_EQ(ink_box(load("marker_none.bmp")), (Box{27, 93, -1, -1})); }

// Each disc is 27 pixels across, in its rows of the image, in its exact colour at the centre,
// round (its box's corners stay transparent), and on a lens of the face: the face under every
// disc pixel is drawn, in the lens's hue.
TEST(OmiBitmaps, DiscsSitOnTheirLenses) {
  struct Disc {
    const char* file;
    int top;
    Colour colour;
  };
  const Bitmap face = load("face.bmp");
  for (const Disc& d : {Disc{"marker_outer.bmp", 66, {0, 0, 192}}, Disc{"marker_middle.bmp", 34, {255, 128, 0}},
                        Disc{"marker_inner.bmp", 0, {255, 255, 255}}}) {
    SCOPED_TRACE(d.file);
    const Bitmap m = load(d.file);
    EXPECT_EQ(ink_box(m), (Box{0, d.top, 26, d.top + 26}));
    EXPECT_EQ(m.at(13, d.top + 13), d.colour);
    EXPECT_TRUE(m.at(0, d.top).black() && m.at(26, d.top + 26).black());
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (!m.at(x, y).black()) {
          EXPECT_FALSE(face.at(x + 4, y + 9).black()) << x << "," << y;
        }
      }
    }
  }
  // Unlit lenses on the face, beside the discs' centres (the letter stands on the centre):
  // white (grey) at the top, amber, blue.
  const Colour inner = face.at(26, 22), middle = face.at(26, 56), outer = face.at(26, 88);
  EXPECT_TRUE(std::abs(inner.r - inner.b) < 12 && inner.r > 60) << int(inner.r) << " " << int(inner.b);
  EXPECT_TRUE(middle.r > middle.g && middle.g > middle.b);
  EXPECT_TRUE(outer.b > outer.r + 40 && outer.b > outer.g + 30);
}

// Each unlit lens carries its marker's letter (I, M, O): within 5 pixels of the lens centre,
// a stroke that stands out from the glass beside it.
TEST(OmiBitmaps, UnlitLensesAreLettered) {
  const Bitmap face = load("face.bmp");
  auto level = [](Colour c) { return (c.r + c.g + c.b) / 3; };
  for (int centre_y : {22, 56, 88}) {
    SCOPED_TRACE(centre_y);
    const int glass = level(face.at(26, centre_y));
    int strokes = 0;
    for (int y = centre_y - 5; y <= centre_y + 5; ++y) {
      for (int x = 12; x <= 22; ++x) strokes += std::abs(level(face.at(x, y)) - glass) > 30;
    }
    EXPECT_GE(strokes, 8);
  }
}

// The face: the strip down the left, the YD OFF housing from about row 48 to 120 to its
// right, transparent above the housing and to the right of the strip.
TEST(OmiBitmaps, FaceLayout) {
  const Bitmap face = load("face.bmp");
  for (int y = 0; y < face.height; ++y) EXPECT_FALSE(face.at(17, y).black()) << "strip, row " << y;
  for (int y = 48; y <= 124; ++y) EXPECT_FALSE(face.at(56, y).black()) << "housing, row " << y;
  for (int y : {0, 20, 46, 130, 135}) EXPECT_TRUE(face.at(56, y).black()) << "row " << y;
  EXPECT_TRUE(face.at(36, 70).black()) << "gap between strip and housing";
}

// The lit legend: dark grey (32, 32, 32) with red letters in both halves; only grey, red
// and their blends, and the transparent row between the halves.
TEST(OmiBitmaps, LitLegend) {
  const Bitmap b = load("yd_off.bmp");
  const Colour grey{32, 32, 32};
  EXPECT_EQ(b.at(0, 0), grey);
  EXPECT_EQ(b.at(32, 68), grey);
  int red_upper = 0, red_lower = 0;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const Colour c = b.at(x, y);
      if (y == 34) {
        EXPECT_TRUE(c.black()) << x;
        continue;
      }
      EXPECT_TRUE(c.r >= 32 && c.r >= c.g && c.r >= c.b && std::abs(c.g - c.b) <= 16) << x << "," << y;
      if (c.r > 200) ++(y < 34 ? red_upper : red_lower);
    }
  }
  EXPECT_GT(red_upper, 40);
  EXPECT_GT(red_lower, 40);
}

}  // namespace
