/*
 * Builds a Windows metafile in memory as a run of drawing records, with a header put in front once
 * their sizes are known. MetafileWriter gathers the records, the free functions prepare their
 * parameter bytes, and package_picture issues them in playback order: coordinates, background,
 * icon, label. A record draws with the state left by earlier ones, such as the selected brush or
 * font, so the order matters. Sizes are counted in 16-bit words, so parameter blocks must have an
 * even number of bytes.
 */
#include "package_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "little_endian.h"

namespace catalogue_art {
namespace {

using art::put16;
using art::put32;
using Bytes = std::vector<std::uint8_t>;

// Metafile record functions and the constants their parameters use.
enum Function : std::uint16_t {
  EndOfFile = 0x0000,
  SetBkMode = 0x0102,
  SelectObject = 0x012D,
  SetTextAlign = 0x012E,
  SetTextColor = 0x0209,
  SetWindowOrg = 0x020B,
  SetWindowExt = 0x020C,
  CreateFontIndirect = 0x02FB,
  CreateBrushIndirect = 0x02FC,
  TextOut = 0x0521,
  PatBlt = 0x061D,
  StretchDib = 0x0F43,
};
constexpr std::uint32_t White = 0x00FFFFFF, Black = 0x00000000;
constexpr std::uint32_t PatCopy = 0x00F00021, SrcAnd = 0x008800C6, SrcInvert = 0x00660046;
constexpr std::uint16_t SolidBrush = 0, Transparent = 1, CentreTop = 6, NormalWeight = 400, RgbColours = 0;
constexpr int FaceBytes = 32;

// Collects records and keeps the figures the metafile header needs.
class MetafileWriter {
 public:
  void record(Function function, const Bytes& params) {
    // The 3 covers the record's own size and function fields. SetWindowOrg with two parameters
    // takes 3 + 4 / 2 = 5 words.
    const std::uint32_t words = static_cast<std::uint32_t>(3 + params.size() / 2);
    put32(records_, words);
    put16(records_, function);
    records_.insert(records_.end(), params.begin(), params.end());
    largest_ = std::max(largest_, words);
  }
  // Objects are numbered from 0 in the order they are made, and none is deleted.
  std::uint16_t create(Function function, const Bytes& params) {
    record(function, params);
    // Returns the number before the increment, for use with SelectObject.
    return objects_++;
  }

  // Call once, after the last drawing record. The closing record is added first so that the
  // header's totals include it.
  Bytes finish() {
    record(EndOfFile, {});
    Bytes out;
    put16(out, 1);  // in memory
    put16(out, 9);  // header words
    put16(out, 0x0300);
    put32(out, static_cast<std::uint32_t>(9 + records_.size() / 2));
    put16(out, objects_);
    put32(out, largest_);
    put16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
  }

 private:
  Bytes records_;
  std::uint32_t largest_ = 0;
  std::uint16_t objects_ = 0;
};

// Negative values keep their two's complement bits: a font height of -11 is stored as 0xFFF5.
Bytes words(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) put16(out, static_cast<std::uint16_t>(v));
  return out;
}

Bytes dib_header(int bits, int colours, std::size_t image_bytes) {
  Bytes out;
  put32(out, 40);
  put32(out, FileIconSize);
  put32(out, FileIconSize);  // bottom-up
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(bits));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(image_bytes));
  put32(out, 0);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(colours));
  put32(out, 0);
  return out;
}

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// The icon's colour image: 24 bits, black where transparent (drawn with SRCINVERT over the mask).
Bytes colour_dib(const FileTypeIcon& icon) {
  // 96 bytes, already the multiple of 4 that DIB rows need, so no padding is written.
  constexpr int row = FileIconSize * 3;
  Bytes out = dib_header(24, 0, row * FileIconSize);
  for (int y = FileIconSize - 1; y >= 0; --y) {
    for (int x = 0; x < FileIconSize; ++x) {
      const art::Rgb c = icon.opaque[y][x] ? icon.colour.at(x, y) : art::Rgb{};
      out.insert(out.end(), {channel(c.b), channel(c.g), channel(c.r)});
    }
  }
  return out;
}

// The icon's mask: 1 bit a pixel, set where transparent (drawn with SRCAND).
Bytes mask_dib(const FileTypeIcon& icon) {
  constexpr int row = FileIconSize / 8;
  Bytes out = dib_header(1, 2, row * FileIconSize);
  out.insert(out.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  for (int y = FileIconSize - 1; y >= 0; --y) {
    for (int byte = 0; byte < row; ++byte) {
      std::uint8_t bits = 0;
      // The leftmost pixel takes the highest bit: if it alone is transparent, the byte is 0x80.
      for (int bit = 0; bit < 8; ++bit) bits |= icon.opaque[y][byte * 8 + bit] ? 0 : 0x80 >> bit;
      out.push_back(bits);
    }
  }
  return out;
}

Bytes stretch_dib(std::uint32_t rop, int x, int y, const Bytes& dib) {
  Bytes out;
  put32(out, rop);
  // Metafile parameters are stored last argument first, so heights come before widths and the
  // target's y and x close the list.
  const Bytes rest = words({RgbColours, FileIconSize, FileIconSize, 0, 0, FileIconSize, FileIconSize, y, x});
  out.insert(out.end(), rest.begin(), rest.end());
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

Bytes solid_brush(std::uint32_t colour) {
  Bytes out;
  put16(out, SolidBrush);
  put32(out, colour);
  put16(out, 0);
  return out;
}

Bytes colour_param(std::uint32_t colour) {
  Bytes out;
  put32(out, colour);
  return out;
}

Bytes label_font(int height) {
  Bytes out = words({height, 0, 0, 0, NormalWeight});
  out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0});  // italic .. pitch and family: all defaults
  char face[FaceBytes] = {};
  // Copying at most 31 characters into a zeroed array keeps the name terminated; the field is
  // written at its full 32 bytes.
  std::strncpy(face, LabelFace, FaceBytes - 1);
  out.insert(out.end(), face, face + FaceBytes);
  return out;
}

Bytes text_out(int x, int y, const std::string& text) {
  Bytes out = words({static_cast<int>(text.size())});
  out.insert(out.end(), text.begin(), text.end());
  // Fills odd text up to a whole word so that y and x stay aligned, while the count keeps the real
  // length: 3 characters take 4 bytes.
  if (text.size() % 2) out.push_back(0);
  const Bytes at = words({y, x});
  out.insert(out.end(), at.begin(), at.end());
  return out;
}

}  // namespace

Bytes package_picture(const PackagePictureLayout& layout, const FileTypeIcon& icon, const std::string& label) {
  MetafileWriter w;
  w.record(SetWindowOrg, words({0, 0}));
  w.record(SetWindowExt, words({layout.height, layout.width}));
  // The inner create runs first, being an argument, so the brush's record precedes its selection.
  // The brush is object 0 and the font below object 1.
  w.record(SelectObject, words({w.create(CreateBrushIndirect, solid_brush(White))}));
  Bytes fill = colour_param(PatCopy);
  const Bytes area = words({layout.height, layout.width, 0, 0});
  fill.insert(fill.end(), area.begin(), area.end());
  w.record(PatBlt, fill);

  const int icon_left = (layout.width - FileIconSize) / 2;
  // The mask must go first: AND keeps the white background where the icon is transparent and
  // blackens the rest. XOR then puts the colours into the black, and its own black pixels leave
  // the background as it was.
  w.record(StretchDib, stretch_dib(SrcAnd, icon_left, layout.icon_top, mask_dib(icon)));
  w.record(StretchDib, stretch_dib(SrcInvert, icon_left, layout.icon_top, colour_dib(icon)));

  w.record(SelectObject, words({w.create(CreateFontIndirect, label_font(layout.label_height))}));
  w.record(SetTextColor, colour_param(Black));
  w.record(SetBkMode, words({Transparent}));
  w.record(SetTextAlign, words({CentreTop}));
  w.record(TextOut, text_out(layout.width / 2, layout.label_top, label));
  return w.finish();
}

}  // namespace catalogue_art
