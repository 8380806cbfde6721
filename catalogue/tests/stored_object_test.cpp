// The sound boxes' stored objects as the program reads them, through the system's structured
// storage (run under Wine on the 32-bit build), and their pictures as the boxes draw them.
#include "stored_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "box_picture.h"
#include "sound_package.h"
#include "stored_object_fixtures.h"

namespace {

using catalogue_test::Bytes;
using catalogue_test::Fault;

struct Media {
  const wchar_t* file;
  const char* label;
  const char* path;
  std::size_t wav_size;
  std::uint32_t width_himetric;
  int width_pixels;  // at 96 dots per inch
};

const Media Objects[] = {
    {L"minimums.ole", "MUOR_md-Minimums.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\MUOR_M~1.WAV", 8228, 3969, 150},
    {L"sink_rate_pull_up.ole", "gpws_snkrtpu.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\GPWS_S~2.WAV", 29644, 3043,
     115},
    {L"one_hundred.ole", "gpws_100.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\gpws_100.wav", 8822, 2434, 92},
};

Bytes media(const wchar_t* file) { return catalogue_test::read_file(std::wstring(MEDIA_DIR) + L"/" + file); }

TEST(StoredObject, TheCommittedObjectsReadWhole) {
  for (const Media& m : Objects) {
    SCOPED_TRACE(m.label);
    const Bytes file = media(m.file);
    ASSERT_FALSE(file.empty());
    const auto r = catalogue::read_stored_object(file);
    ASSERT_TRUE(r.ok) << r.error;
    const auto package = catalogue::read_sound_package(r.object.native);
    ASSERT_TRUE(package.ok) << package.error;
    EXPECT_EQ(package.package.label, m.label);
    EXPECT_EQ(package.package.file_path, m.path);
    EXPECT_EQ(package.package.data.size(), m.wav_size);
    const auto picture = catalogue::read_presentation(r.object.presentation);
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(picture.presentation.width_himetric, m.width_himetric);
    EXPECT_EQ(picture.presentation.height_himetric, 1349u);
    EXPECT_TRUE(catalogue::BoxPicture(picture.presentation).valid()) << "the system takes the metafile";
  }
}

TEST(StoredObject, BrokenObjectsAreRefused) {
  const struct {
    Fault fault;
    const char* what;
    std::string_view error;  // empty: read whole
  } cases[] = {
      {Fault::None, "copied whole by the system", ""},
      {Fault::Empty, "no bytes", "not a compound file"},
      {Fault::NotCompound, "the bare package", "not a compound file"},
      {Fault::HeaderOnly, "cut after its header", "not a compound file"},
      {Fault::NoOle, "without the object header", "no object header stream"},
      {Fault::NoCompObj, "without the user type", "no user type stream"},
      {Fault::NoPresentation, "without the picture", "no presentation stream"},
      {Fault::NoNative, "without the package", "no native data stream"},
      {Fault::OtherClass, "of another class", "not a package object"},
      {Fault::Link, "a link", "object is a link, not an embedding"},
  };
  const Bytes good = media(Objects[1].file);
  ASSERT_FALSE(good.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = catalogue_test::with_fault(good, c.fault);
    if (c.fault != Fault::Empty) {
      ASSERT_FALSE(bytes.empty()) << "the fixture was not made";
    }
    const auto r = catalogue::read_stored_object(bytes);
    EXPECT_EQ(r.ok, c.error.empty());
    EXPECT_EQ(r.error, c.error);
  }
}

// The picture drawn unclipped into a bitmap that starts green, so that every pixel the picture
// does not paint shows.
class DrawnPicture {
 public:
  explicit DrawnPicture(const catalogue::BoxPicture& picture) {
    dc_ = CreateCompatibleDC(nullptr);
    size_ = picture.natural_size(dc_);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size_.cx, -size_.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    pixels_ = static_cast<const std::uint32_t*>(bits);
    RECT all{0, 0, size_.cx, size_.cy};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc_, &all, green);
    DeleteObject(green);
    picture.draw(dc_, {0, 0});
    GdiFlush();
  }
  ~DrawnPicture() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  SIZE size() const { return size_; }
  std::uint32_t at(int x, int y) const { return pixels_[y * size_.cx + x] & 0xFFFFFF; }
  bool white(int x, int y) const { return at(x, y) == 0xFFFFFF; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  SIZE size_{};
  const std::uint32_t* pixels_ = nullptr;
};

struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  double centre_x() const { return (left + right + 1) / 2.0; }
};

// Where the picture is not white, in the rows [from, to).
InkBox ink(const DrawnPicture& p, int from, int to) {
  InkBox box;
  for (int y = from; y < to; ++y) {
    for (int x = 0; x < p.size().cx; ++x) {
      if (p.white(x, y)) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The icon is 32 by 32, centred at the top; the label is centred below it, black on white; all
// else is white; the 31 by 31 pixels a box shows inside its frame are plain white.
TEST(StoredObject, PictureShowsTheIconCentredAtTheTopAndTheLabelBelow) {
  for (const Media& m : Objects) {
    SCOPED_TRACE(m.label);
    const auto r = catalogue::read_stored_object(media(m.file));
    ASSERT_TRUE(r.ok) << r.error;
    const auto presentation = catalogue::read_presentation(r.object.presentation);
    ASSERT_TRUE(presentation.ok) << presentation.error;
    const catalogue::BoxPicture picture(presentation.presentation);
    const DrawnPicture drawn(picture);
    const SIZE size = drawn.size();
    ASSERT_EQ(size.cx, m.width_pixels);
    ASSERT_EQ(size.cy, 51);

    // The icon: the ink of the top 34 rows.
    const InkBox icon = ink(drawn, 0, 34);
    ASSERT_FALSE(icon.empty()) << "no icon";
    EXPECT_LE(icon.top, 4) << "at the top";
    EXPECT_GE(icon.height(), 24);
    EXPECT_LE(icon.height(), 32);
    EXPECT_GE(icon.width(), 16);
    EXPECT_LE(icon.width(), 32);
    EXPECT_NEAR(icon.centre_x(), size.cx / 2.0, 1.5) << "centred: ink from " << icon.left << " to " << icon.right;

    // The label: below the icon, after a blank row.
    const InkBox label = ink(drawn, 34, size.cy);
    ASSERT_FALSE(label.empty()) << "no label";
    EXPECT_GT(label.top, icon.bottom + 1);
    // Centred by its advance width; the letters' side bearings (and the face the system
    // substitutes where Tahoma is missing) move the ink a few pixels off the middle.
    EXPECT_NEAR(label.centre_x(), size.cx / 2.0, 4.0) << "centred: ink from " << label.left << " to " << label.right;
    EXPECT_GE(label.height(), 7) << "8-point letters";
    EXPECT_LE(label.height(), 14);
    const int letters = static_cast<int>(std::string(m.label).size());
    EXPECT_GE(label.width(), 3 * letters);
    EXPECT_LE(label.width(), size.cx - 4);
    int black = 0, coloured = 0;
    for (int y = label.top; y <= label.bottom; ++y) {
      for (int x = label.left; x <= label.right; ++x) {
        const std::uint32_t c = drawn.at(x, y);
        const int r8 = c >> 16 & 255, g8 = c >> 8 & 255, b8 = c & 255;
        black += std::max({r8, g8, b8}) < 80;
        coloured += std::max({r8, g8, b8}) - std::min({r8, g8, b8}) > 40;
      }
    }
    EXPECT_GT(black, 2 * letters) << "black letters";
    EXPECT_EQ(coloured, 0) << "nothing but grey between black and white";

    // Everything else is white: the picture paints its own background.
    int stray = 0;
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; ++x) {
        const bool in_icon = x >= icon.left && x <= icon.right && y >= icon.top && y <= icon.bottom;
        const bool in_label = x >= label.left && x <= label.right && y >= label.top && y <= label.bottom;
        stray += !in_icon && !in_label && !drawn.white(x, y);
      }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(ink(drawn, 0, 31).left >= 31) << "the box's visible part is plain white";
  }
}

}  // namespace
