// The trace's numbers as its rows write them: reals in their shortest exact form, directions
// with three decimals, whole numbers by their digits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace panelsim {

std::string format_real(double value);        // shortest form that reads back exactly
std::string format_degrees(double degrees);   // fixed, 3 decimals
std::string format_hex(std::uint32_t value);  // 0x1A2B

// Room for any real or direction as the two forms above write it.
inline constexpr std::size_t RealTextSize = 32;
// The same two forms written at `out` (RealTextSize bytes of room); return the text's end.
char* put_real(char* out, double value);
char* put_degrees(char* out, double degrees);

// How a number row writes its value.
enum class NumberForm : std::uint8_t {
  Real,       // shortest exact form
  Direction,  // degrees clockwise from up, brought into [0, 360), 3 decimals
  Whole,      // an int32's digits
};

char* put_number(char* out, double value, NumberForm form);

// A number's text, written again only when the number (to the bit) or its form changes: most
// of a gauge's numbers stay as they were from one update to the next. The text starts a
// buffer of RealTextSize bytes of the memo's own, which may be copied whole.
class NumberText {
 public:
  std::string_view of(double value, NumberForm form) {
    if (set_ && bits_ == std::bit_cast<std::uint64_t>(value) && form_ == form) return {text_, size_};
    return form_text(value, form);
  }

 private:
  std::string_view form_text(double value, NumberForm form);

  std::uint64_t bits_ = 0;
  bool set_ = false;
  NumberForm form_ = NumberForm::Real;
  std::uint8_t size_ = 0;
  char text_[RealTextSize] = {};
};

// The events of an element whose value is a number, and their names in the trace.
enum class NumberEvent : std::uint8_t { Value, Direction, Image };
const char* event_name(NumberEvent event);  // "value", "direction", "image"

// A row whose value is a number, before it is formed. `detail` is a string literal; `text` is
// the reporter's memo of the number's text, which a trace that forms the row itself need not
// use.
struct NumberRow {
  int element = -1;
  NumberEvent event = NumberEvent::Value;
  NumberForm form = NumberForm::Real;
  double value = 0;
  const char* detail = "";
  NumberText* text = nullptr;
};

}  // namespace panelsim
