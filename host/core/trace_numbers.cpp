// The trace's numbers: reals in their shortest exact form, directions with three decimals.
// Most of a trace's reals are whole or have a few decimals; those are written from their
// digits, the rest by std::to_chars, which gives the same text but takes far longer.
#include "core/trace_numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/needle_motion.h"

namespace panelsim {
namespace {

// Below this a whole number's shortest form is its digits (100000 itself is "1e+05"), and a
// number with three decimals or fewer is shorter fixed than in scientific form.
constexpr double PlainBound = 1e5;
constexpr double Tens[] = {1, 10, 100, 1000};

char* put_text(char* at, const char* text) {
  const std::size_t size = std::strlen(text);
  std::memcpy(at, text, size);
  return at + size;
}

char* put_integer(char* at, long long value) { return std::to_chars(at, at + 24, value).ptr; }

// `n` as a whole number of 10^-decimals: "-12.345".
char* put_scaled(char* at, long long n, int decimals) {
  if (n < 0) {
    *at++ = '-';
    n = -n;
  }
  const auto unit = static_cast<long long>(Tens[decimals]);
  at = put_integer(at, n / unit);
  *at++ = '.';
  long long part = n % unit;
  for (int i = decimals - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + part % 10);
    part /= 10;
  }
  return at + decimals;
}

bool plain_whole(double value) {
  return value == std::trunc(value) && std::abs(value) < PlainBound && !(value == 0 && std::signbit(value));
}

// The fewest decimals, one to three, that read back as exactly `value` (not a whole number):
// n / 10^d is then the double nearest that decimal, and no shorter text reads back as it.
// Null when there are none.
char* put_few_decimals(char* at, double value) {
  if (!(std::abs(value) < PlainBound) || value == std::trunc(value)) return nullptr;
  for (int d = 1; d <= 3; ++d) {
    const double n = std::nearbyint(value * Tens[d]);
    if (n / Tens[d] == value) return put_scaled(at, static_cast<long long>(n), d);
  }
  return nullptr;
}

}  // namespace

char* put_real(char* out, double value) {
  if (std::isnan(value)) return put_text(out, "nan");
  if (std::isinf(value)) return put_text(out, value > 0 ? "inf" : "-inf");
  if (plain_whole(value)) return put_integer(out, static_cast<long long>(value));
  if (char* end = put_few_decimals(out, value)) return end;
  return std::to_chars(out, out + RealTextSize, value).ptr;
}

char* put_degrees(char* out, double degrees) {
  // Past any turn (and past the room fixed digits would take): the shortest form.
  if (!(std::abs(degrees) < 1e20)) return put_real(out, degrees);
  // Thousandths as a whole number where rounding them cannot go either way: below 1e9 the
  // product is within 1e-7 of the exact one, so only a fraction near one half needs the
  // exact digits.
  const double thousandths = degrees * 1000;
  if (std::abs(thousandths) < 1e9) {
    const double whole = std::floor(thousandths);
    const double fraction = thousandths - whole;
    if (std::abs(fraction - 0.5) > 1e-6) return put_scaled(out, static_cast<long long>(whole) + (fraction > 0.5), 3);
  }
  char* end = std::to_chars(out, out + RealTextSize, degrees, std::chars_format::fixed, 3).ptr;
  if (std::string_view(out, static_cast<std::size_t>(end - out)) == "-0.000") return put_text(out, "0.000");
  return end;
}

char* put_number(char* out, double value, NumberForm form) {
  switch (form) {
    case NumberForm::Direction:
      return put_degrees(out, normalised_degrees(value));
    case NumberForm::Whole:
      return put_integer(out, static_cast<long long>(value));
    case NumberForm::Real:
      break;
  }
  return put_real(out, value);
}

std::string_view NumberText::form_text(double value, NumberForm form) {
  size_ = static_cast<std::uint8_t>(put_number(text_, value, form) - text_);
  bits_ = std::bit_cast<std::uint64_t>(value);
  form_ = form;
  set_ = true;
  return {text_, size_};
}

const char* event_name(NumberEvent event) {
  switch (event) {
    case NumberEvent::Direction:
      return "direction";
    case NumberEvent::Image:
      return "image";
    case NumberEvent::Value:
      break;
  }
  return "value";
}

std::string format_real(double value) {
  char text[RealTextSize];
  return std::string(text, put_real(text, value));
}

std::string format_degrees(double degrees) {
  char text[RealTextSize];
  return std::string(text, put_degrees(text, degrees));
}

std::string format_hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace panelsim
