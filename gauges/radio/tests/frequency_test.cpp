// The frequency rules on their own: code conversions, knob steps and the two-decimal text.
#include "frequency.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace radio;

// Tests the frequency arithmetic without a gauge or host. Codes are decoded from picked values and
// round-tripped over the whole range that has one, knob steps run from one table of function
// pointers, and the text is compared with snprintf as an independent reference. is_bcd keeps the
// round trip honest by rejecting codes with a digit above 9, which the decoder would accept.
bool is_bcd(std::uint32_t code) {
  for (int shift = 0; shift < 16; shift += 4) {
    if (((code >> shift) & 0xF) > 9) return false;
  }
  // The loop looks at the low 16 bits only, so a value such as 0x11030 passes it and is rejected
  // here.
  return code <= 0xFFFF;
}

TEST(FrequencyCode, DecodesByDigitWeights) {
  struct Case {
    std::uint32_t value, hundredths;
  };
  // Digits above 9 keep their weight: 0x1A00 is 10000 + 1000 + 10 * 100 = 12000, and 0xFFFF is
  // 10000 + 15 * 1111 = 26665. The last two rows have bits above the low 16, which must not count.
  for (const Case& c : {Case{0x1030, 11030},
                        {0x0800, 10800},
                        {0x1795, 11795},
                        {0x0000, 10000},
                        {0xFFFF, 26665},
                        {0x1A00, 12000},
                        {0x11030, 11030},
                        {0xFFFF1030, 11030}}) {
    EXPECT_EQ(hundredths_from_code(c.value), c.hundredths) << std::hex << c.value;
  }
}

TEST(FrequencyCode, EveryFrequencyWithACodeSurvivesEncodeThenDecode) {
  for (std::uint32_t h = CodeBase; h < CodeLimit; ++h) {
    const std::uint32_t code = code_from_hundredths(h);
    ASSERT_TRUE(is_bcd(code)) << h;
    ASSERT_EQ(hundredths_from_code(code), h);
  }
  // Fixed codes catch a mistake that encoding and decoding share and that would cancel out in the
  // round trip.
  EXPECT_EQ(code_from_hundredths(11170), 0x1170u);
  EXPECT_EQ(code_from_hundredths(10800), 0x0800u);
}

TEST(FrequencyCode, OnlyHundredToTwoHundredMegahertzHaveACode) {
  EXPECT_FALSE(has_code(0));
  EXPECT_FALSE(has_code(9999));
  EXPECT_TRUE(has_code(10000));
  EXPECT_TRUE(has_code(19999));
  EXPECT_FALSE(has_code(20000));
  EXPECT_FALSE(has_code(26665));
  EXPECT_FALSE(has_code(0xFFFFFFFF));
}

TEST(Tuning, StepsAndEdges) {
  using Step = std::uint32_t (*)(std::uint32_t);
  struct Case {
    const char* what;
    Step step;
    std::uint32_t from, to;
  };
  // The rows off the grid or outside the band pin the plain arithmetic. 11098 does not end in 95,
  // so it steps up to 11103 and carries into the next megahertz; 3 - 5 wraps to 0xFFFFFFFE because
  // the type is unsigned.
  const Case cases[] = {
      {"whole down wraps", whole_mhz_down, 10835, 11735},   {"whole up wraps", whole_mhz_up, 11735, 10835},
      {"whole up to top", whole_mhz_up, 11695, 11795},      {"whole down", whole_mhz_down, 10900, 10800},
      {"fraction down wraps", fraction_down, 11000, 11095}, {"fraction up wraps", fraction_up, 11095, 11000},
      {"off grid down", fraction_down, 11003, 10998},       {"off grid up", fraction_up, 11093, 11098},
      {"off grid up again", fraction_up, 11098, 11103},     {"above band up", whole_mhz_up, 11800, 10900},
      {"above band down", whole_mhz_down, 11800, 11700},    {"zero down", whole_mhz_down, 0, 900},
      {"zero fraction down", fraction_down, 0, 95},         {"unsigned wrap", fraction_down, 3, 0xFFFFFFFE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.step(c.from), c.to) << c.what;
}

// The bound must be 0 to 31: one more is added for the terminating zero, and a negative bound
// would become a huge size.
std::string bounded_printf(std::uint32_t hundredths, int max_chars) {
  char buffer[32];
  std::snprintf(buffer, static_cast<size_t>(max_chars) + 1, "%.2f", hundredths / 100.0);
  return buffer;
}

std::string formatted(std::uint32_t hundredths, int max_chars) {
  char buffer[32];
  // The filler makes stray writes visible: after the terminating zero, every byte of the buffer
  // must still be '#'.
  std::memset(buffer, '#', sizeof buffer);
  const int length = format_hundredths(hundredths, buffer, max_chars);
  EXPECT_EQ(buffer[length], '\0');
  for (int i = length + 1; i < static_cast<int>(sizeof buffer); ++i) {
    EXPECT_EQ(buffer[i], '#') << "wrote past the text at " << i << " for " << hundredths;
  }
  return buffer;
}

TEST(FrequencyText, MatchesTwoDecimalPrintf) {
  // Every value up to far beyond any code, then a stride over the whole range.
  for (std::uint32_t h = 0; h < 200000; ++h) ASSERT_EQ(formatted(h, 6), bounded_printf(h, 6)) << h;
  // The counter is 64 bits wide because a 32-bit one could never exceed 0xFFFFFFFF and the loop
  // would not end.
  for (std::uint64_t h = 0; h <= 0xFFFFFFFF; h += 65521) {
    const auto v = static_cast<std::uint32_t>(h);
    // With 6 characters longer texts are cut, not rounded, so both sides must drop the same tail;
    // 11 characters hold even the largest value whole.
    ASSERT_EQ(formatted(v, 6), bounded_printf(v, 6)) << v;
    ASSERT_EQ(formatted(v, 11), bounded_printf(v, 11)) << v;
  }
  for (std::uint32_t v : {999999u, 1000000u, 4294967294u, 4294967295u}) {
    EXPECT_EQ(formatted(v, 11), bounded_printf(v, 11)) << v;
  }
}

TEST(FrequencyText, NeverWritesMoreThanItsBound) {
  struct Case {
    std::uint32_t hundredths;
    int max_chars;
    const char* text;
  };
  // The expected texts are spelled out because bounded_printf cannot take the negative bound.
  // Bounds 0 and -4 must both write just the terminating zero, and 11170 cut to 3 characters loses
  // its decimal point as well.
  for (const Case& c : {Case{11170, 6, "111.70"},
                        {0, 6, "0.00"},
                        {26665, 6, "266.65"},
                        {4294967295u, 6, "429496"},
                        {4294967295u, 11, "42949672.95"},
                        {11170, 3, "111"},
                        {11170, 0, ""},
                        {11170, -4, ""}}) {
    EXPECT_EQ(formatted(c.hundredths, c.max_chars), c.text) << c.hundredths << " in " << c.max_chars;
  }
}

}  // namespace
