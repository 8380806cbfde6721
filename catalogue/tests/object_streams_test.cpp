/*
 * Checks the streams that go with an embedded object, its header, its user type texts and its
 * presentation, by comparing writers, readers and fixed byte positions. The failure tests start
 * from a writer's good output, then shorten it or change one field, and look at the error the
 * reader gives. Damaged presentations pass through read_exact, which sets them against the end of
 * readable memory. The positions are plain numbers, so a change of stream layout has to be
 * followed here by hand.
 */
#include "object_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "page_end_bytes.h"

namespace catalogue {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first and does not check the range: all four bytes must already exist in b.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
  // Only the top byte needs the cast, since shifting it by 24 as a plain int could reach the sign
  // bit.
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

// Reads from a copy of exactly the given bytes at the end of readable memory, so a read past
// the end faults.
PresentationReadResult read_exact(const Bytes& bytes) {
  const gauge_test::PageEndBytes copy(bytes);
  PresentationReadResult r = read_presentation(copy.bytes());
  // The metafile is emptied before copy is destroyed, so the result cannot refer to memory that is
  // gone. Callers of read_exact get only the status, the error and the extents.
  r.presentation.metafile = {};
  return r;
}

TEST(ObjectHeader, IsTwentyBytesOfAnEmbedding) {
  const Bytes header = write_ole_header();
  EXPECT_EQ(header.size(), 20u);
  EXPECT_EQ(check_ole_header(header), "");
}

TEST(ObjectHeader, RefusesLinksTruncationsAndOtherVersions) {
  const Bytes good = write_ole_header();
  Bytes link = good;
  link[4] = 1;
  Bytes other_version = good;
  other_version[0] = 2;
  // The four-byte case still has a good version, yet truncation must be the error reported.
  const struct {
    Bytes bytes;
    std::string_view error;
  } cases[] = {
      {link, "object is a link, not an embedding"},
      {other_version, "object header has an unknown version"},
      {Bytes(good.begin(), good.end() - 1), "object header is truncated"},
      {Bytes(good.begin(), good.begin() + 4), "object header is truncated"},
      {{}, "object header is truncated"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_ole_header(c.bytes), c.error);
}

// Every text is length-prefixed with its NUL counted; the Unicode forms are all absent.
TEST(UserTypeStream, HoldsThePackageTexts) {
  const Bytes b = write_comp_obj({"Pakket", "Package", "Package"});
  // 28 bytes come before the texts, which take 11, 12 and 12 with their length fields; the marker
  // adds 4 and the zeros 12, 79 in all.
  ASSERT_EQ(b.size(), 79u);
  EXPECT_TRUE(std::equal(PackageClassId.begin(), PackageClassId.end(), b.begin() + 12)) << "class identifier";
  const struct {
    std::size_t at;
    std::string text;
  } texts[] = {{28, "Pakket"}, {39, "Package"}, {51, "Package"}};
  for (const auto& t : texts) {
    EXPECT_EQ(le32(b, t.at), t.text.size() + 1);
    EXPECT_EQ(std::string(b.begin() + t.at + 4, b.begin() + t.at + 4 + t.text.size() + 1), t.text + '\0');
  }
  EXPECT_EQ(le32(b, 63), 0x71B239F4u) << "Unicode marker";
  EXPECT_EQ(Bytes(b.begin() + 67, b.end()), Bytes(12, 0));
}

Bytes sample_metafile() {
  Bytes m(37);
  // The 37 values run from 1 to 181 without repeating, so a shifted or reordered copy cannot
  // compare equal.
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i * 5 + 1);
  return m;
}

TEST(PresentationStream, RoundTrip) {
  const Bytes metafile = sample_metafile();
  const Bytes bytes = write_presentation(3969, 1349, metafile);
  EXPECT_EQ(bytes.size(), 40 + metafile.size());
  const PresentationReadResult r = read_presentation(bytes);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.presentation.width_himetric, 3969u);
  EXPECT_EQ(r.presentation.height_himetric, 1349u);
  EXPECT_EQ(Bytes(r.presentation.metafile.begin(), r.presentation.metafile.end()), metafile);
}

TEST(PresentationStream, EveryTruncationFailsCleanly) {
  const Bytes whole = write_presentation(2434, 1349, sample_metafile());
  // Runs from the empty stream to one byte short, 77 lengths for 40 bytes of header and 37 of
  // metafile.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const PresentationReadResult r = read_exact(Bytes(whole.begin(), whole.begin() + n));
    EXPECT_FALSE(r.ok) << "accepted a presentation cut to " << n << " bytes";
    EXPECT_FALSE(r.error.empty());
  }
}

TEST(PresentationStream, OtherFormsAndLyingSizesFail) {
  const Bytes good = write_presentation(3043, 1349, sample_metafile());
  // The size field at 36 truly holds 37. 38 asks for one byte too many, 36 leaves one over and 0
  // leaves them all. The largest value would wrap round if added to an offset in 32 bits.
  const struct {
    std::size_t field;
    std::uint32_t value;
    std::string_view error;
  } cases[] = {
      {0, 7, "presentation is not a metafile"},  // a named clipboard format
      {4, 8, "presentation is not a metafile"},  // CF_DIB
      {8, 0x40, "presentation is for a particular device"},
      {12, 4, "presentation is not of the content"},  // the icon aspect
      {36, 38, "presentation data size runs past the end"},
      {36, 0xFFFFFFFFu, "presentation data size runs past the end"},
      {36, 36, "bytes left after the presentation data"},
      {36, 0, "bytes left after the presentation data"},
  };
  for (const auto& c : cases) {
    // Each case changes a fresh copy, so the one altered field alone accounts for the error.
    Bytes bad = good;
    put32(bad, c.field, c.value);
    EXPECT_EQ(read_exact(bad).error, c.error) << "field at " << c.field << " = " << c.value;
  }
}

}  // namespace
}  // namespace catalogue
