#include "core/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "host_vocabulary.h"

namespace panelsim {

std::string format_real(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[64];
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
  const auto result = std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed, 3);
  std::string s(text, result.ptr);
  return s == "-0.000" ? "0.000" : s;
}

std::string csv_field(const std::string& text) {
  if (text.empty()) return text;
  bool plain = true;
  for (unsigned char c : text) plain = plain && c != ',' && c != '"' && c >= 0x20 && c < 0x7F;
  if (plain && text.front() != ' ' && text.back() != ' ') return text;
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"') {
      quoted += "\"\"";
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

std::string to_csv(const TraceRow& row) {
  return std::to_string(row.update) + "," + csv_field(row.gauge) + "," +
         (row.element >= 0 ? std::to_string(row.element) : std::string()) + "," + row.event + "," +
         csv_field(row.value) + "," + csv_field(row.detail);
}

void Trace::header() {
  if (out_ != nullptr) *out_ << "update,gauge,element,event,value,detail\n";
}

const char* trace_event(std::string_view name) {
  static constexpr const char* Events[] = {"element", "value", "direction", "text", "image",
                                           "visible", "key",   "click",     "miss"};
  for (const char* event : Events) {
    if (name == event) return event;
  }
  return nullptr;
}

std::string key_detail(std::uint32_t id) {
  const gauge::KeyEventName* known = gauge::find_key_event(id);
  return format_hex(id) + (known != nullptr ? std::string(" ") + known->name : std::string());
}

void Trace::add(TraceRow row) {
  if (row.event == "visible" && !every_visible) {
    auto [last, first] = visible_.try_emplace({row.gauge, row.element}, row.value);
    if (!first && last->second == row.value) return;
    last->second = row.value;
  }
  if (out_ != nullptr) *out_ << to_csv(row) << '\n';
  if (observer) observer(row);
}

}  // namespace panelsim
