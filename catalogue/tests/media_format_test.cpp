// The committed media have the formats the program and its installers rely on. The sounds come
// from a speech synthesiser and are not byte-reproducible, so their format is checked here.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound_package.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::string& name) {
  std::ifstream in(std::string(MEDIA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t le16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t be16(const Bytes& b, std::size_t at) { return b.at(at) << 8 | b.at(at + 1); }
std::string tag(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

struct Sound {
  const char* wav;
  const char* package;
  const char* label;
  const char* path;
  std::uint32_t data_size;
};

const Sound Sounds[] = {
    {"minimums.wav", "minimums.pkg", "MUOR_md-Minimums.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\MUOR_M~1.WAV",
     8184},
    {"sink_rate_pull_up.wav", "sink_rate_pull_up.pkg", "gpws_snkrtpu.wav",
     "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\GPWS_S~2.WAV", 29600},
    {"one_hundred.wav", "one_hundred.pkg", "gpws_100.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\gpws_100.wav", 8778},
};

TEST(CatalogueMedia, SoundsAreEightBitMonoPcmOfExactLength) {
  for (const Sound& s : Sounds) {
    SCOPED_TRACE(s.wav);
    const Bytes w = read_file(s.wav);
    ASSERT_EQ(w.size(), 44 + s.data_size);
    EXPECT_EQ(tag(w, 0), "RIFF");
    EXPECT_EQ(le32(w, 4), w.size() - 8);
    EXPECT_EQ(tag(w, 8), "WAVE");
    EXPECT_EQ(tag(w, 12), "fmt ");
    EXPECT_EQ(le32(w, 16), 16u);
    EXPECT_EQ(le16(w, 20), 1u) << "PCM";
    EXPECT_EQ(le16(w, 22), 1u) << "mono";
    EXPECT_EQ(le32(w, 24), 11025u);
    EXPECT_EQ(le32(w, 28), 11025u);
    EXPECT_EQ(le16(w, 32), 1u);
    EXPECT_EQ(le16(w, 34), 8u);
    EXPECT_EQ(tag(w, 36), "data");
    EXPECT_EQ(le32(w, 40), s.data_size);
    // Something is said: the samples stray well away from the silent centre.
    int loud = 0;
    for (std::size_t i = 44; i < w.size(); ++i) loud += (w[i] < 96 || w[i] > 160);
    EXPECT_GT(loud, 200);
  }
}

TEST(CatalogueMedia, PackagesHoldTheirSoundWhole) {
  for (const Sound& s : Sounds) {
    SCOPED_TRACE(s.package);
    const Bytes p = read_file(s.package);
    const auto r = catalogue::read_sound_package(p);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.package.label, s.label);
    EXPECT_EQ(r.package.file_path, s.path);
    EXPECT_EQ(r.package.temp_path, s.path);
    EXPECT_EQ(Bytes(r.package.data.begin(), r.package.data.end()), read_file(s.wav));
  }
}

TEST(CatalogueMedia, PhotographIsBaselineJfif) {
  const Bytes j = read_file("flightdeck.jpg");
  ASSERT_GT(j.size(), 20u);
  EXPECT_EQ(be16(j, 0), 0xFFD8u);
  EXPECT_EQ(be16(j, 2), 0xFFE0u);
  EXPECT_EQ(std::string(j.begin() + 6, j.begin() + 11), std::string("JFIF\0", 5));
  EXPECT_EQ(j[11], 1) << "version 1.01";
  EXPECT_EQ(j[12], 1);
  EXPECT_EQ(j[13], 1) << "density in dots per inch";
  EXPECT_EQ(be16(j, 14), 96u);
  EXPECT_EQ(be16(j, 16), 96u);
  // Walk the markers to the frame header; it must be baseline (SOF0), never progressive.
  std::size_t at = 2;
  bool found = false;
  while (at + 4 <= j.size() && j[at] == 0xFF) {
    const int marker = j[at + 1];
    ASSERT_NE(marker, 0xC2) << "progressive";
    if (marker == 0xC0) {
      EXPECT_EQ(j.at(at + 4), 8) << "8-bit samples";
      EXPECT_EQ(be16(j, at + 5), 768u);
      EXPECT_EQ(be16(j, at + 7), 1024u);
      EXPECT_EQ(j.at(at + 9), 3) << "components";
      found = true;
      break;
    }
    at += 2 + be16(j, at + 2);
  }
  EXPECT_TRUE(found) << "no baseline frame header";
  EXPECT_EQ(be16(j, j.size() - 2), 0xFFD9u);
}

TEST(CatalogueMedia, IconHasTwoSixteenColourImages) {
  const Bytes i = read_file("kestrava.ico");
  ASSERT_GE(i.size(), 6u + 2 * 16);
  EXPECT_EQ(le16(i, 0), 0u);
  EXPECT_EQ(le16(i, 2), 1u) << "icon";
  ASSERT_EQ(le16(i, 4), 2u);
  const int sizes[] = {32, 16};
  for (int n = 0; n < 2; ++n) {
    const std::size_t e = 6 + 16 * n;
    SCOPED_TRACE(sizes[n]);
    EXPECT_EQ(i[e], sizes[n]);
    EXPECT_EQ(i[e + 1], sizes[n]);
    EXPECT_EQ(i[e + 2], 16) << "colours";
    const std::uint32_t bytes = le32(i, e + 8), offset = le32(i, e + 12);
    ASSERT_LE(offset + bytes, i.size());
    const std::uint32_t w = sizes[n];
    EXPECT_EQ(le32(i, offset), 40u);
    EXPECT_EQ(le32(i, offset + 4), w);
    EXPECT_EQ(le32(i, offset + 8), 2 * w) << "image and mask";
    EXPECT_EQ(le16(i, offset + 14), 4u) << "bits per pixel";
    const std::uint32_t xor_row = (w / 2 + 3) & ~3u, and_row = ((w + 31) / 32) * 4;
    EXPECT_EQ(bytes, 40 + 16 * 4 + w * (xor_row + and_row));
  }
}

}  // namespace
