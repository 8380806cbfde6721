/*
 * Checks the decoding of bitmap resources, which start at the info header with no file header
 * before it. The tests encode a small palette picture and then alter the bytes: a pixel index, a
 * header field, the length or the header size. The decoder must either return the right picture or
 * throw BitmapError.
 */
#include "draw/dib.h"

#include <gtest/gtest.h>

#include "draw/tests/fixture_bitmaps.h"

namespace panelsim {
namespace {

using testing::Colour;
using testing::encode;
using testing::FixtureBitmap;

// Encodes to 80 bytes: a 40-byte header, four palette colours (black, the fill, red, blue) in 16,
// and three rows of 8.
FixtureBitmap sample() {
  FixtureBitmap b(5, 3, {10, 20, 30});  // width 5: rows carry 3 bytes of padding
  b.set(0, 0, {255, 0, 0});
  b.set(4, 2, {0, 0, 255});
  return b;
}

TEST(DecodeDib, ReadsBottomUpAndTopDownAlike) {
  for (bool top_down : {false, true}) {
    FixtureBitmap b = sample();
    b.top_down = top_down;
    const PaletteImage image = decode_dib(encode(b));
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.colour_at(0, 0), rgba(255, 0, 0)) << "top_down " << top_down;
    EXPECT_EQ(image.colour_at(4, 2), rgba(0, 0, 255));
    EXPECT_EQ(image.colour_at(2, 1), rgba(10, 20, 30));
  }
}

TEST(DecodeDib, IndicesPastAShortPaletteReadBlack) {
  FixtureBitmap b(2, 1, {9, 9, 9});
  std::vector<std::uint8_t> bytes = encode(b);
  // The palette holds two colours, black and the fill, so index 200 has no entry.
  bytes[bytes.size() - 3] = 200;  // the second pixel; the row ends in 2 bytes of padding
  const PaletteImage image = decode_dib(bytes);
  EXPECT_EQ(image.colour_at(1, 0), rgba(0, 0, 0));
}

TEST(DecodeDib, EveryTruncationIsAnError) {
  const std::vector<std::uint8_t> bytes = encode(sample());
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_THROW(decode_dib(std::span(bytes.data(), length)), BitmapError) << "length " << length;
  }
}

TEST(DecodeDib, NoSingleByteChangeMakesItReadAstray) {
  const std::vector<std::uint8_t> good = encode(sample());
  // Covers the header and the first two palette entries. A changed byte may still leave a valid
  // picture, so both outcomes pass: a BitmapError, or an image with one index per pixel.
  for (size_t at = 0; at < 40 + 8; ++at) {
    for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::vector<std::uint8_t> bytes = good;
      bytes[at] = value;
      try {
        const PaletteImage image = decode_dib(bytes);
        EXPECT_EQ(image.indices.size(), static_cast<size_t>(image.width) * image.height) << "byte " << at;
      } catch (const BitmapError&) {
      }
    }
  }
}

// Field offsets in BITMAPINFOHEADER.
enum : size_t { HeaderSize = 0, Width = 4, Height = 8, Planes = 12, Bits = 14, Compression = 16, ColoursUsed = 32 };

struct Malformed {
  const char* name;
  size_t field;
  std::uint32_t value;
  bool wide;  // 32-bit field, else 16-bit
  const char* message_part;
};

TEST(DecodeDib, RejectsMalformedHeaders) {
  // Values are raw field bits: 0xFFFFFFFB is a width of -5, and 0x80000000 is the lowest 32-bit
  // height, whose negation does not fit an int. A palette of 256 colours is a legal count but
  // needs 1024 bytes, more than the whole 80-byte sample, so it fails as truncated instead.
  const Malformed cases[] = {
      {"core header", HeaderSize, 12, true, "not a BITMAPINFOHEADER"},
      {"header past the end", HeaderSize, 0x7FFFFFFF, true, "truncated"},
      {"zero width", Width, 0, true, "out of range"},
      {"negative width", Width, 0xFFFFFFFB, true, "out of range"},
      {"zero height", Height, 0, true, "out of range"},
      {"absurd width", Width, 0x40000000, true, "out of range"},
      {"absurd top-down height", Height, 0x80000000, true, "out of range"},
      {"two planes", Planes, 2, false, "planes"},
      {"24 bits", Bits, 24, false, "bits per pixel"},
      {"run-length encoded", Compression, 1, true, "compression"},
      {"too many colours", ColoursUsed, 257, true, "palette"},
      {"palette past the end", ColoursUsed, 256, true, "truncated palette"},
  };
  for (const Malformed& c : cases) {
    std::vector<std::uint8_t> bytes = encode(sample());
    // The width of the write matters: Planes at 12 and Bits at 14 are neighbours, and four bytes
    // written to Planes would wipe out Bits too.
    for (int i = 0; i < (c.wide ? 4 : 2); ++i) bytes[c.field + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
    try {
      decode_dib(bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BitmapError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(DecodeDib, LargerHeadersPutThePaletteAfterThem) {
  // A BITMAPV5HEADER is 124 bytes; the palette follows the header whatever its size.
  std::vector<std::uint8_t> bytes = encode(sample());
  bytes[0] = 124;
  // 84 zero bytes after the first 40 bring the header to the 124 that its size field now states,
  // which moves the palette and pixels back by the same amount.
  bytes.insert(bytes.begin() + 40, 84, 0);
  EXPECT_EQ(decode_dib(bytes).colour_at(0, 0), rgba(255, 0, 0));
}

}  // namespace
}  // namespace panelsim
