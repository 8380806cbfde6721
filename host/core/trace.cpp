#include "core/trace.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host_vocabulary.h"

namespace panelsim {

namespace {

constexpr const char* Events[] = {"element", "value", "direction", "text", "image", "visible", "key", "click", "miss"};
constexpr int VisibleEvent = 5;

// The event's place in Events, found by its first letters (rows are made by the thousand);
// -1 for a word that is none of them.
int event_slot(std::string_view event) {
  if (event.empty()) return -1;
  int slot = -1;
  switch (event[0]) {
    case 'e':
      slot = 0;
      break;
    case 'v':
      slot = event.size() > 1 && event[1] == 'i' ? VisibleEvent : 1;
      break;
    case 'd':
      slot = 2;
      break;
    case 't':
      slot = 3;
      break;
    case 'i':
      slot = 4;
      break;
    case 'k':
      slot = 6;
      break;
    case 'c':
      slot = 7;
      break;
    case 'm':
      slot = 8;
      break;
    default:
      return -1;
  }
  return event == Events[slot] ? slot : -1;
}

// Below this a whole number's shortest form is its digits (100000 itself is "1e+05").
constexpr double PlainIntegerBound = 1e5;

char* write_integer(char* at, long long value) { return std::to_chars(at, at + 24, value).ptr; }

}  // namespace

std::string format_real(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[64];
  // Whole numbers are most of a trace's reals: their digits are their shortest form (-0 aside).
  if (value == std::trunc(value) && std::abs(value) < PlainIntegerBound && !(value == 0 && std::signbit(value)))
    return std::string(text, write_integer(text, static_cast<long long>(value)));
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string format_hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string format_degrees(double degrees) {
  if (!std::isfinite(degrees)) return format_real(degrees);
  char text[64];
  // Thousandths as a whole number where rounding them cannot go either way: below 1e9 the
  // product is within 1e-7 of the exact one, so only a fraction near one half needs the exact digits.
  const double thousandths = degrees * 1000;
  if (std::abs(thousandths) < 1e9) {
    const double whole = std::floor(thousandths);
    const double fraction = thousandths - whole;
    if (std::abs(fraction - 0.5) > 1e-6) {
      long long n = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
      char* at = text;
      if (n < 0) {
        *at++ = '-';
        n = -n;
      }
      at = write_integer(at, n / 1000);
      *at++ = '.';
      const long long part = n % 1000;
      *at++ = static_cast<char>('0' + part / 100);
      *at++ = static_cast<char>('0' + part / 10 % 10);
      *at++ = static_cast<char>('0' + part % 10);
      std::string s(text, at);
      return s == "-0.000" ? "0.000" : s;
    }
  }
  const auto result = std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed, 3);
  std::string s(text, result.ptr);
  return s == "-0.000" ? "0.000" : s;
}

namespace {

// Bytes a CSV field may hold without quotes (it must not begin or end with a space either).
constexpr std::array<bool, 256> PlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != ',' && c != '"';
  return plain;
}();

bool plain_field(std::string_view text) {
  if (text.empty()) return true;
  for (unsigned char c : text) {
    if (!PlainBytes[c]) return false;
  }
  return text.front() != ' ' && text.back() != ' ';
}

// The most a field of `size` bytes takes: every byte escaped as \xNN, and the quotes.
constexpr std::size_t most_for_field(std::size_t size) { return 4 * size + 2; }

char* put(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());  // an empty view's data may be null
  return at + text.size();
}

char* put_field(char* at, std::string_view text) {
  if (plain_field(text)) return put(at, text);
  *at++ = '"';
  for (unsigned char c : text) {
    if (c == '"') {
      *at++ = '"';
      *at++ = '"';
    } else if (c < 0x20 || c >= 0x7F) {
      constexpr char Hex[] = "0123456789ABCDEF";
      at = put(at, "\\x");
      *at++ = Hex[c >> 4];
      *at++ = Hex[c & 0xF];
    } else {
      *at++ = static_cast<char>(c);
    }
  }
  *at++ = '"';
  return at;
}

// Writes the row's CSV (no line end) into `out`, grown as it needs; returns its end.
char* put_csv(std::vector<char>& out, long update, std::string_view gauge, int element, std::string_view event,
              std::string_view value, std::string_view detail) {
  const std::size_t most = 2 * 24 + 5 + most_for_field(gauge.size()) + event.size() + most_for_field(value.size()) +
                           most_for_field(detail.size());
  if (out.size() < most) out.resize(most);
  char* at = out.data();
  at = write_integer(at, update);
  *at++ = ',';
  at = put_field(at, gauge);
  *at++ = ',';
  if (element >= 0) at = write_integer(at, element);
  *at++ = ',';
  at = put(at, event);
  *at++ = ',';
  at = put_field(at, value);
  *at++ = ',';
  return put_field(at, detail);
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string out(most_for_field(text.size()), '\0');
  out.resize(static_cast<std::size_t>(put_field(out.data(), text) - out.data()));
  return out;
}

std::string to_csv(const TraceRow& row) {
  std::vector<char> line;
  char* end = put_csv(line, row.update, row.gauge, row.element, row.event, row.value, row.detail);
  return std::string(line.data(), end);
}

void Trace::header() {
  if (out_ != nullptr) *out_ << "update,gauge,element,event,value,detail\n";
}

const char* trace_event(std::string_view name) {
  const int slot = event_slot(name);
  return slot >= 0 ? Events[slot] : nullptr;
}

std::string key_detail(std::uint32_t id) {
  const gauge::KeyEventName* known = gauge::find_key_event(id);
  return format_hex(id) + (known != nullptr ? std::string(" ") + known->name : std::string());
}

int Trace::gauge_key(const std::string& gauge) {
  auto [at, made] = keys_.try_emplace(gauge, static_cast<int>(keys_.size()));
  if (made) visible_.emplace_back();
  return at->second;
}

bool Trace::repeats_visible(int gauge_key, int element, std::string_view value) {
  if (element < 0) return false;
  std::vector<LastVisible>& elements = visible_[static_cast<std::size_t>(gauge_key)];
  if (static_cast<std::size_t>(element) >= elements.size()) elements.resize(static_cast<std::size_t>(element) + 1);
  LastVisible& last = elements[static_cast<std::size_t>(element)];
  if (last.seen && last.value == value) return true;
  last.seen = true;
  last.value = value;
  return false;
}

void Trace::add(const TraceRow& row) {
  add(gauge_key(row.gauge), row.update, row.gauge, row.element, row.event.c_str(), row.value, row.detail);
}

void Trace::add(int gauge_key, long update, const std::string& gauge, int element, const char* event,
                std::string_view value, std::string_view detail) {
  const std::string_view name = event;
  const int slot = event_slot(name);
  if (slot == VisibleEvent && !every_visible && repeats_visible(gauge_key, element, value)) return;
  if (slot >= 0) ++counts_[static_cast<std::size_t>(slot)];
  if (out_ != nullptr) {
    char* end = put_csv(line_, update, gauge, element, name, value, detail);
    *end++ = '\n';  // put_csv leaves room past the row
    // Straight to the stream's buffer: the stream's own checks cost more than forming the row.
    const auto size = static_cast<std::streamsize>(end - line_.data());
    if (out_->rdbuf()->sputn(line_.data(), size) != size) out_->setstate(std::ios::badbit);
  }
  if (observer) observer(TraceRow{update, gauge, element, event, std::string(value), std::string(detail)});
}

long Trace::count(std::string_view event) const {
  const int slot = event_slot(event);
  return slot >= 0 ? counts_[static_cast<std::size_t>(slot)] : 0;
}

}  // namespace panelsim
