/*
 * Converts values between a host variable's unit and the number its token holds, and words the
 * refusal for a value that does not fit. The checks return nothing for an acceptable value and
 * otherwise a message that says what would be accepted. unit_value_problem judges a value in the
 * variable's unit, token_value_problem one given as the token holds it, and named_value_problem
 * one for a panel variable.
 */
#include "core/variable_values.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/excerpt.h"
#include "core/numbers.h"
#include "core/trace.h"
#include "core/variable_names.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

// Frequencies the radios tune, MHz: a real in this band is taken for a frequency in MHz.
constexpr double BandLow = 100, BandHigh = 200;

// Looks at each hex digit from the lowest: 0x1170 passes, 0x11A0 fails at A, and 0 passes without
// entering the loop.
bool is_bcd(std::uint32_t code) {
  for (; code != 0; code >>= 4) {
    if ((code & 0xF) > 9) return false;
  }
  return true;
}

std::string megahertz(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", mhz);
  return text;
}

std::string frequency_problem(std::uint32_t token, double value) {
  const std::optional<long long> whole = whole_number(value, 0, 0xFFFFFFFFLL);
  const std::string what = describe_token(token) + " holds a frequency code, not " +
                           (whole ? format_hex(static_cast<std::uint32_t>(*whole)) : format_real(value));
  // A value that looks like megahertz gets its own code in the message: 111.7 is answered with
  // "write 111.70 MHz as 0x1170".
  if (value >= BandLow && value < BandHigh) {
    return what + ": write " + megahertz(value) + " MHz as " + format_hex(frequency_code(value));
  }
  return what + ": four BCD digits, 0x1170 for 111.70 MHz";
}

}  // namespace

std::uint32_t frequency_code(double megahertz) {
  // Written as a negation so that NaN also gives 0; the upper bound keeps the product within a
  // 32-bit long.
  if (!(megahertz >= 0 && megahertz < 100000)) return 0;
  // Rounds, since a product such as 111.7 * 100 may fall just below the whole number. The
  // remainder drops the hundreds of MHz: 111.70 gives 11170, then 1170, packed from the lowest
  // digit up as 0x1170.
  long hundredths = std::lround(megahertz * 100) % 10000;
  std::uint32_t code = 0;
  for (int shift = 0; shift < 16; shift += 4, hundredths /= 10) {
    code |= static_cast<std::uint32_t>(hundredths % 10) << shift;
  }
  return code;
}

std::string format_unit_value(const gauge::HostVariable& v, double value) {
  return v.frequency_code && std::isfinite(value) ? megahertz(value) : format_real(value);
}

std::optional<std::string> unit_value_problem(const gauge::HostVariable& v, double value) {
  const std::string unit = *v.unit != '\0' ? std::string(" ") + v.unit : "";
  std::string range = format_unit_value(v, v.low) + " to " + format_unit_value(v, v.high) + unit;
  if (v.on_step) range += " in steps of " + format_real(v.step);
  const std::string refusal = std::string(v.name) + " takes " + range + ", not " + format_unit_value(v, value);
  // NaN fails both comparisons and is refused here, before the step arithmetic.
  if (!(value >= v.low && value <= v.high)) return refusal;
  if (v.on_step) {
    // A step is a whole number of hundredths or more here; within a millionth of a step is on it.
    const double steps = (value - v.low) / v.step;
    if (std::fabs(steps - std::round(steps)) > 1e-6) return refusal;
  }
  return std::nullopt;
}

double host_value(const gauge::HostVariable& v, double value) {
  // Comes before the Whole case because a frequency variable can be of that kind too, and rounding
  // would turn 111.7 into 112.
  if (v.frequency_code) return frequency_code(value);
  if (v.kind == gauge::ValueKind::Whole) return std::round(value);
  return value * v.per_unit;
}

double unit_value(const gauge::HostVariable& v, double host) {
  if (!v.frequency_code) return host / v.per_unit;
  // Four BCD digits after an implied 1: hundreds of MHz.
  const auto code = static_cast<std::uint32_t>(host) & 0xFFFF;
  // Starts at 100.00 MHz, the part the code leaves out: 0x1170 adds 1000, 100 and 70 to make
  // 11170, which is 111.70.
  long hundredths = 10000;
  for (int shift = 12, weight = 1000; shift >= 0; shift -= 4, weight /= 10)
    hundredths += static_cast<long>((code >> shift) & 0xF) * weight;
  return static_cast<double>(hundredths) / 100;
}

std::optional<std::string> token_value_problem(std::uint32_t token, double value) {
  const gauge::HostVariable* v = gauge::find_host_variable(token);
  // An unknown token or one that is not Whole accepts any number, NaN included.
  if (v == nullptr || v->kind != gauge::ValueKind::Whole) return std::nullopt;
  if (v->frequency_code) {
    const std::optional<long long> code = whole_number(value, 0, 0xFFFF);
    if (!code || !is_bcd(static_cast<std::uint32_t>(*code))) return frequency_problem(token, value);
    return std::nullopt;
  }
  // The range spans signed and unsigned 32-bit numbers, so -1 and 4294967295 both pass.
  if (!whole_number(value, INT32_MIN, 0xFFFFFFFFLL)) {
    return describe_token(token) + " holds a whole number (-2147483648 to 4294967295), not " + format_real(value);
  }
  return std::nullopt;
}

std::optional<std::string> named_value_problem(const std::string& name, double value) {
  // Signed range only: 4294967295, which a token may take, is refused here.
  if (whole_number(value, INT32_MIN, INT32_MAX)) return std::nullopt;
  return "panel variable " + excerpt(name) + " holds a 32-bit whole number (" + std::to_string(INT32_MIN) + " to " +
         std::to_string(INT32_MAX) + "), not " + format_real(value);
}

}  // namespace panelsim
