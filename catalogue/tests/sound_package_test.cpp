/*
 * Checks that a sound package survives writing and reading, and that damaged packages are refused
 * with an error. The tests build a good package from the same label, path and data, then cut it or
 * overwrite a field at an offset computed from the lengths of those texts. Damaged bytes are read
 * through read_exact, so a reader that trusts a false length faults instead of passing unnoticed.
 * The offsets hold only for Label, Path and the package layout used here.
 */
#include "sound_package.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "page_end_bytes.h"

namespace catalogue {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string Label = "gpws_100.wav";
const std::string Path = "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\gpws_100.wav";

// The values wrap at 256 and include zeros, at 0 and 256, so data handled as NUL-terminated text
// would come back short.
Bytes sample_data() {
  Bytes data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  return data;
}

// Field offsets in a package of Label, Path and sample_data().
constexpr std::size_t SizeField = 0;
// With a 12-character label and a 46-character path this is 4 + 2 + 13 + 47 + 2 + 2 = 70, and
// DataSizeField is 70 + 4 + 47 = 121. Label and Path must stay defined above, as these constants
// are initialised in order.
const std::size_t TempSizeField = 4 + 2 + Label.size() + 1 + Path.size() + 1 + 2 + 2;
const std::size_t DataSizeField = TempSizeField + 4 + Path.size() + 1;

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads from a copy of exactly the given bytes at the end of readable memory, so a read past
// the end faults.
PackageReadResult read_exact(const Bytes& bytes) {
  const gauge_test::PageEndBytes copy(bytes);
  PackageReadResult r = read_sound_package(copy.bytes());
  // Cleared while copy still exists, so no caller is left with data that refers to its memory.
  r.package.data = {};
  return r;
}

TEST(SoundPackage, RoundTrip) {
  const Bytes data = sample_data();
  const Bytes bytes = write_sound_package(Label, Path, data);
  // 13 and 47 are the label and path with their NULs. The sum is 427, so the size field must hold
  // 423.
  EXPECT_EQ(bytes.size(), 4 + 2 + 13 + 47 + 2 + 2 + 4 + 47 + 4 + 300 + 2);
  const PackageReadResult r = read_sound_package(bytes);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.package.label, Label);
  EXPECT_EQ(r.package.file_path, Path);
  EXPECT_EQ(r.package.temp_path, Path);
  EXPECT_EQ(Bytes(r.package.data.begin(), r.package.data.end()), data);
}

TEST(SoundPackage, SizeFieldCountsTheBytesThatFollow) {
  const Bytes bytes = write_sound_package(Label, Path, sample_data());
  const std::uint32_t size = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
  EXPECT_EQ(size, bytes.size() - 4);
}

TEST(SoundPackage, EveryTruncationFailsCleanly) {
  const Bytes whole = write_sound_package(Label, Path, sample_data());
  // The size field still states the full length in every cut that keeps it whole.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const PackageReadResult r = read_exact(Bytes(whole.begin(), whole.begin() + n));
    EXPECT_FALSE(r.ok) << "accepted a package cut to " << n << " bytes";
    EXPECT_FALSE(r.error.empty());
  }
}

struct LyingCase {
  const char* what;
  std::size_t field;
  std::uint32_t value;
};

TEST(SoundPackage, LyingLengthsFailCleanly) {
  const Bytes good = write_sound_package(Label, Path, sample_data());
  const std::uint32_t body = static_cast<std::uint32_t>(good.size() - 4);
  // The true values are 423 for the body, 47 for the temporary path with its NUL and 300 for the
  // data. Near misses lie one either side, and the huge ones could wrap in 32-bit sums.
  const LyingCase cases[] = {
      {"size one too many", SizeField, body + 1},
      {"size one too few", SizeField, body - 1},
      {"size huge", SizeField, 0xFFFFFFFFu},
      {"size zero", SizeField, 0},
      {"temp path runs past the end", TempSizeField, 0x7FFFFFFFu},
      {"temp path size zero", TempSizeField, 0},
      {"temp path one short of its NUL", TempSizeField, static_cast<std::uint32_t>(Path.size())},
      {"data one byte too long", DataSizeField, 301},
      {"data huge", DataSizeField, 0xFFFFFFF0u},
      {"data one byte short", DataSizeField, 299},
  };
  for (const LyingCase& c : cases) {
    Bytes bad = good;
    put32(bad, c.field, c.value);
    const PackageReadResult r = read_exact(bad);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

TEST(SoundPackage, WrongKindsAndMissingTerminatorsFail) {
  const Bytes good = write_sound_package(Label, Path, sample_data());
  Bytes bad_kind = good;
  bad_kind[4] = 1;
  EXPECT_EQ(read_exact(bad_kind).error, "not an embedded-file package");

  Bytes bad_link = good;
  // Two bytes before the temporary path's size, at 68, is the second of the two-byte fields after
  // the file path.
  bad_link[TempSizeField - 2] = 1;
  EXPECT_EQ(read_exact(bad_link).error, "not an embedded file");

  // A package with no NUL anywhere after the kind: the label scan must stop at the end.
  Bytes no_nul(4 + 2 + 20, 'A');
  // 22 is the true count after the size field, and the kind below is the valid 2, so reading gets
  // as far as the label.
  put32(no_nul, 0, 22);
  no_nul[4] = 2;
  no_nul[5] = 0;
  EXPECT_EQ(read_exact(no_nul).error, "label has no terminating NUL");
}

}  // namespace
}  // namespace catalogue
