/*
 * Builds small BMP files byte by byte and checks what the decoder makes of them, first from memory
 * and then from disk. The in-memory tests start from one 3 x 2 picture: they vary its depth, row
 * order and pixel offset, then damage single header bytes or cut it short, expecting a
 * BitmapError. The disk tests write the same bytes to a temporary path and stretch or replace what
 * lies there, so that reading too much or waiting on a pipe would show.
 */
#include "draw/bmp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "page_end_bytes.h"

namespace panelsim {
namespace {

// Appends the low `bytes` bytes of `v`, lowest first, as BMP fields are stored: put(out, 40, 4)
// gives 28 00 00 00 in hex.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 3 x 2 file: top row red, green, blue; bottom row white, black, grey. `gap` bytes between
// the headers (and palette) and the pixels, as the file header's offset allows.
std::vector<std::uint8_t> bmp(int bits, bool top_down, int gap = 0) {
  const std::uint32_t rgb[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};
  const int palette = bits == 8 ? 6 : 0;
  const int stride = bits == 8 ? 4 : 12;  // 3 bytes padded to 4; 9 bytes padded to 12
  // 14 bytes of file header and 40 of info header make 54; palette entries take 4 bytes. With no
  // gap, 24 bits gives pixels at 54 and a file of 54 + 2 * 12 = 78 bytes, and 8 bits gives pixels
  // at 78.
  const std::uint32_t pixels_at = 54 + palette * 4 + gap;
  std::vector<std::uint8_t> out = {'B', 'M'};
  put(out, pixels_at + stride * 2, 4);
  put(out, 0, 4);
  put(out, pixels_at, 4);
  put(out, 40, 4);
  put(out, 3, 4);
  // A negative height marks rows stored top first; -2 goes out as 0xFFFFFFFE.
  put(out, top_down ? static_cast<std::uint32_t>(-2) : 2, 4);
  put(out, 1, 2);
  put(out, static_cast<std::uint32_t>(bits), 2);
  put(out, 0, 4);  // uncompressed
  put(out, 0, 4);
  put(out, 0, 4);
  put(out, 0, 4);
  put(out, static_cast<std::uint32_t>(palette), 4);
  put(out, 0, 4);
  for (int i = 0; i < palette; ++i) put(out, rgb[i / 3][i % 3], 4);  // blue, green, red, 0 in memory
  for (int i = 0; i < gap; ++i) out.push_back(0xEE);
  for (int stored = 0; stored < 2; ++stored) {
    // A bottom-up file begins with the lowest row, so stored row 0 is picture row 1.
    const int row = top_down ? stored : 1 - stored;
    for (int x = 0; x < 3; ++x) {
      if (bits == 8) {
        // The palette lists the six colours in picture order, so the index is the pixel's own
        // number: the grey at (2, 1) is 1 * 3 + 2 = 5.
        out.push_back(static_cast<std::uint8_t>(row * 3 + x));
      } else {
        put(out, rgb[row][x], 3);
      }
    }
    for (int pad = 0; pad < (bits == 8 ? 1 : 3); ++pad) out.push_back(0);
  }
  return out;
}

TEST(DecodeBmp, EightAndTwentyFourBitsEitherRowOrderAnyPixelOffset) {
  const Rgba expected[2][3] = {{rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255)},
                               {rgba(255, 255, 255), rgba(0, 0, 0), rgba(128, 128, 128)}};
  for (int bits : {8, 24}) {
    for (bool top_down : {false, true}) {
      for (int gap : {0, 6}) {
        const RgbaImage image = decode_bmp(bmp(bits, top_down, gap));
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        for (int y = 0; y < 2; ++y) {
          for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(image.at(x, y), expected[y][x])
                << bits << " bits, top_down " << top_down << ", gap " << gap << ", pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(DecodeBmp, EachFaultIsNamed) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  std::vector<std::uint8_t> not_bm = bmp(24, false);
  not_bm[0] = 'X';
  std::vector<std::uint8_t> sixteen = bmp(24, false);
  // Bits per pixel sit at 14 + 14 = 28. The high byte is already 0, so one write changes 24 to 16.
  sixteen[28] = 16;
  std::vector<std::uint8_t> far_pixels = bmp(24, false);
  // The low byte of the pixel offset: 54 becomes 255, beyond the 78 bytes of the file.
  far_pixels[10] = 0xFF;
  std::vector<std::uint8_t> short_pixels = bmp(24, false);
  short_pixels.resize(short_pixels.size() - 1);
  std::vector<std::uint8_t> rle = bmp(8, false);
  // Compression starts at 14 + 16 = 30.
  rle[30] = 1;
  const Case cases[] = {
      {{'B', 'M', 0}, "truncated header: 3 bytes"},
      {not_bm, "not a BMP file (no BM signature)"},
      {sixteen, "16 bits per pixel, 8 or 24 expected"},
      {far_pixels, "pixel offset 255 outside the file"},
      {short_pixels, "truncated pixels: needs 78 bytes, file has 77"},
      {rle, "compression 1, uncompressed expected"},
  };
  for (const Case& c : cases) {
    try {
      decode_bmp(c.bytes);
      // ADD_FAILURE records the miss and lets the loop go on, so the remaining cases still run.
      ADD_FAILURE() << "no error, expected " << c.error;
    } catch (const BitmapError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

// Each cut copy ends where readable memory ends: a read past its end faults.
TEST(DecodeBmp, EveryTruncationIsAnErrorNeverARead) {
  for (int bits : {8, 24}) {
    const std::vector<std::uint8_t> bytes = bmp(bits, false, 6);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      const gauge_test::PageEndBytes cut(std::span(bytes.data(), length));
      EXPECT_THROW(decode_bmp(cut.bytes()), BitmapError) << bits << " bits, length " << length;
    }
  }
}

TEST(ReadBmpFile, AMissingFileNamesItsPath) {
  try {
    read_bmp_file("/nonexistent/panel.bmp");
    FAIL();
  } catch (const BitmapError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/panel.bmp: cannot read the bitmap");
  }
}

// A file of the test's own, removed at the end.
struct BitmapFile {
  std::string path = (std::filesystem::temp_directory_path() / ("bmp_file_test-" + std::to_string(getpid()))).string();
  // Removing a path that no longer exists is not an error, so a test may delete or replace the
  // file itself.
  ~BitmapFile() { std::filesystem::remove(path); }
  void write(const std::vector<std::uint8_t>& bytes) const {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before a caller resizes or reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST(ReadBmpFile, ReadsOnlyAsFarAsItsHeadersSay) {
  BitmapFile file;
  file.write(bmp(8, false));
  // 3 GB of nothing behind a 3 x 2 picture, sparse: read whole, it would take 3 GB.
  std::filesystem::resize_file(file.path, 3ull << 30);
  const RgbaImage image = read_bmp_file(file.path);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
}

TEST(ReadBmpFile, RefusesWhatItWouldHaveToReadThroughOrWaitFor) {
  BitmapFile file;
  std::vector<std::uint8_t> far = bmp(24, false);
  far[10] = 0, far[11] = 0, far[12] = 0, far[13] = 0x80;  // pixels 2 GiB into the file
  file.write(far);
  // Stretched to 3 GiB, the file does contain the offset of 2 GiB. The refusal therefore has to
  // come from the distance to the pixels, not from an offset outside the file.
  std::filesystem::resize_file(file.path, 3ull << 30);
  try {
    read_bmp_file(file.path);
    ADD_FAILURE() << "a far pixel offset read";
  } catch (const BitmapError& e) {
    EXPECT_EQ(std::string(e.what()), file.path + ": pixel offset 2147483648 is past the headers and palette");
  }
  std::filesystem::remove(file.path);
  // mkfifo fails on an existing path, hence the removal before it. Nobody opens the pipe for
  // writing, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo(file.path.c_str(), 0600), 0);
  try {
    read_bmp_file(file.path);
    ADD_FAILURE() << "a pipe read";
  } catch (const BitmapError& e) {
    EXPECT_EQ(std::string(e.what()), file.path + ": the bitmap must be a regular file, not a pipe");
  }
}

}  // namespace
}  // namespace panelsim
