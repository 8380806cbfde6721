// Frequency rules of the navigation radio: the simulator's four-digit frequency code, the
// knob's tuning steps and the two-decimal text. Frequencies are whole hundredths of a
// megahertz (11170 is 111.70 MHz); everything here is exact integer arithmetic.
#pragma once

#include <cstdint>

namespace radio {

// The code's hundreds digit of megahertz is implied: code 0x0000 is 100.00 MHz.
inline constexpr std::uint32_t CodeBase = 10000;
// The first frequency whose tens digit no longer fits the code.
inline constexpr std::uint32_t CodeLimit = 20000;

// Low 16 bits: four BCD digits (tens, units, tenths, hundredths of a megahertz). Higher bits
// are ignored and digits above 9 count with their value, so 0x1A00 is 120.00 and 0xFFFF 266.65.
constexpr std::uint32_t hundredths_from_code(std::uint32_t value) {
  const std::uint32_t d3 = (value >> 12) & 0xF;
  const std::uint32_t d2 = (value >> 8) & 0xF;
  const std::uint32_t d1 = (value >> 4) & 0xF;
  const std::uint32_t d0 = value & 0xF;
  return CodeBase + 1000 * d3 + 100 * d2 + 10 * d1 + d0;
}

// Only 100.00 to 199.99 MHz have a code.
constexpr bool has_code(std::uint32_t hundredths) { return hundredths >= CodeBase && hundredths < CodeLimit; }

// The code of a frequency for which has_code holds.
constexpr std::uint32_t code_from_hundredths(std::uint32_t hundredths) {
  const std::uint32_t s = hundredths - CodeBase;
  return (s / 1000) * 4096 + ((s % 1000) / 100) * 256 + ((s % 100) / 10) * 16 + (s % 10);
}

// Knob steps. The band is 108.00 to 117.95 MHz; comparisons are unsigned, and a frequency off
// the 0.05 grid (only a swap brings one in) steps by the same rules.
constexpr std::uint32_t whole_mhz_down(std::uint32_t s) { return s >= 10900 ? s - 100 : s + 900; }
constexpr std::uint32_t whole_mhz_up(std::uint32_t s) { return s < 11700 ? s + 100 : s - 900; }
constexpr std::uint32_t fraction_down(std::uint32_t s) { return s % 100 == 0 ? s + 95 : s - 5; }
constexpr std::uint32_t fraction_up(std::uint32_t s) { return s % 100 == 95 ? s - 95 : s + 5; }

// Writes the frequency in megahertz with two decimals, the text "%.2f" gives for
// hundredths / 100, but from the integer so it is exact on every target. At most max_chars
// characters and the terminating zero are written (a longer text is cut, as a bounded
// snprintf cuts it); max_chars below 0 counts as 0. Returns the number of characters written.
constexpr int format_hundredths(std::uint32_t hundredths, char* out, int max_chars) {
  char full[16] = {};  // 4294967295 -> "42949672.95": at most 11 characters
  int length = 0;
  char whole[10] = {};
  int whole_digits = 0;
  std::uint32_t megahertz = hundredths / 100;
  do {
    whole[whole_digits++] = static_cast<char>('0' + megahertz % 10);
    megahertz /= 10;
  } while (megahertz != 0);
  while (whole_digits > 0) full[length++] = whole[--whole_digits];
  full[length++] = '.';
  full[length++] = static_cast<char>('0' + hundredths % 100 / 10);
  full[length++] = static_cast<char>('0' + hundredths % 10);

  const int limit = max_chars < 0 ? 0 : max_chars;
  const int written = length < limit ? length : limit;
  for (int i = 0; i < written; ++i) out[i] = full[i];
  out[written] = '\0';
  return written;
}

constexpr double megahertz(std::uint32_t hundredths) { return hundredths / 100.0; }

}  // namespace radio
