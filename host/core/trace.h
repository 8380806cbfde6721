// The trace of a run, one CSV row per observation, written the same by every build of the
// host so that two runs can be compared byte for byte:
//
//   update,gauge,element,event,value,detail
//
// `update` counts the panel's updates (0 before the first); `element` is the element's index in
// drawing order (0 = root), empty for rows that are not about one element. Events:
//   value      a needle's or moving image's value routine result (detail: "needle", "moving y", "moving x")
//   direction  a needle's direction after this update's turn, degrees clockwise from up (3 decimals)
//   text       a text routine's result; detail is the text written, quoted
//   image      the image an icon shows (its source value)
//   visible    1 or 0, for every element after every update of its gauge
//   key        a key event the gauge sent; value is the parameter, detail the event id in hex
//   click      a click routine's result; detail names the mouse area ("area 3", "area 3 repeat")
//   miss       a click that hit no registered area; detail is "x,y"
// Reals are printed in their shortest exact form (std::to_chars), so equal doubles print equal.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace panelsim {

struct TraceRow {
  long update = 0;
  std::string gauge;
  int element = -1;  // -1: none
  std::string event;
  std::string value;
  std::string detail;
};

std::string format_real(double value);           // shortest form that reads back exactly
std::string format_degrees(double degrees);      // fixed, 3 decimals
std::string format_hex(std::uint32_t value);     // 0x1A2B
std::string csv_field(const std::string& text);  // quoted when it needs to be

class Trace {
 public:
  // Rows go to `out` (when not null) as CSV, and to `observer` (when set).
  explicit Trace(std::ostream* out = nullptr) : out_(out) {}

  std::function<void(const TraceRow&)> observer;

  void header();
  void add(TraceRow row);
  // Whether rows go anywhere; when not, the host need not form them.
  bool active() const { return out_ != nullptr || static_cast<bool>(observer); }

 private:
  std::ostream* out_;
};

std::string to_csv(const TraceRow& row);

}  // namespace panelsim
