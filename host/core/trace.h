// The trace of a run, one CSV row per observation, written the same by every build of the
// host so that two runs can be compared byte for byte:
//
//   update,gauge,element,event,value,detail
//
// `update` counts the panel's updates (0 before the first); `element` is the element's index in
// drawing order (0 = root), empty for rows that are not about one element. Events:
//   element    at update 0, once per element: value its kind ("needle"), detail "bitmap N"
//   value      a needle's or moving image's value routine result (detail: "needle", "moving y", "moving x")
//   direction  a needle's direction after this update's turn, degrees clockwise from up (3 decimals)
//   text       a text routine's result; detail is the text written, quoted
//   image      the image an icon shows (its source value)
//   visible    1 or 0, an element's visibility after its gauge's first update and whenever it
//              changes (every element after every update with `every_visible`)
//   key        a key event the gauge sent; value is the parameter, detail the event id in hex
//              and its name when the host knows it ("0x100AC nav1_swap")
//   click      a click routine's result; detail names the mouse area ("area 3", "area 3 repeat")
//   miss       a click that hit no registered area; detail is "x,y"
// Reals are printed in their shortest exact form (std::to_chars), so equal doubles print equal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/trace_numbers.h"

namespace panelsim {

struct TraceRow {
  long update = 0;
  std::string gauge;
  int element = -1;  // -1: none
  std::string event;
  std::string value;
  std::string detail;
};

// The events above, in their order.
enum class TraceEvent : std::int8_t { Other = -1, Element, Value, Direction, Text, Image, Visible, Key, Click, Miss };

// A row as an observer is handed it: its texts lent for the call, its gauge by key (see
// Trace::gauge_key) and its event by number too, so that an observer that keeps few of the
// rows (the live log) forms nothing for the others.
struct TraceRowView {
  long update = 0;
  int gauge_key = 0;
  std::string_view gauge;
  int element = -1;
  TraceEvent event = TraceEvent::Other;
  std::string_view event_name;
  std::string_view value, detail;
};

TraceRow to_row(const TraceRowView& row);

std::string csv_field(std::string_view text);  // quoted when it needs to be

class Trace {
 public:
  // Rows go to `out` (when not null) as CSV, and to `observer` (when set).
  explicit Trace(std::ostream* out = nullptr) : out_(out) {}
  ~Trace() { flush(); }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  std::function<void(const TraceRowView&)> observer;
  bool every_visible = false;  // keep the visible rows that repeat the element's last one

  void header();
  void add(const TraceRow& row);
  // The same row, formed as a TraceRow only for an observer. `gauge_key` is gauge_key(gauge).
  void add(int gauge_key, long update, const std::string& gauge, int element, const char* event, std::string_view value,
           std::string_view detail);
  // Rows whose value is a number, in order, each written as its form says: a row with the
  // number, form and detail of the element's last row of that event is copied without
  // forming it.
  void numbers(int gauge_key, long update, const std::string& gauge, std::span<const NumberRow> rows);
  // A visible row, "1" or "0": looked at only when it changes the element's last one.
  void visible(int gauge_key, long update, const std::string& gauge, int element, bool shown);
  // The visible rows of every element of a gauge, by element: 1 where it is shown, else 0.
  void visibility(int gauge_key, long update, const std::string& gauge, std::span<const std::uint8_t> shown);
  // A number for the gauge of that name, the same while the trace lasts: a gauge put back on the
  // panel continues its visibility rows where it left them.
  int gauge_key(const std::string& gauge);
  // Whether rows go anywhere; when not, the host need not form them.
  bool active() const { return out_ != nullptr || static_cast<bool>(observer); }
  // The rows of that event written so far (visible rows left out as repeats not counted).
  long count(std::string_view event) const;
  // Rows are gathered and handed to the stream a block at a time: this hands over the rows so
  // far (the panel does at the end of every update, and the trace when it ends).
  void flush();

 private:
  // An element's last row of an event that comes at every update (value, direction, text,
  // image), kept for the next that repeats it, from its gauge's name on. Its fields up to the
  // value stay as they are; the rest is formed again when the value or detail changes.
  struct LastRow {
    bool number = false;        // formed from a number (bits, form, literal), not from texts
    std::string value, detail;  // the texts it was formed from
    std::uint64_t bits = 0;     // the number's
    NumberForm form = NumberForm::Real;
    const char* literal = nullptr;  // the detail, a string literal
    // After a number: the row's end from the comma before its detail on, when it is short.
    std::uint8_t tail_size = 0;
    char tail[32] = {};
    std::size_t prefix_size = 0;  // the fields up to the value; 0 until the row is first formed
    std::size_t row_size = 0;
    std::vector<char> row;  // the row, then room up to the end of its last copy block
  };
  // An element's last visible row as a byte: 1 for "1", 0 for "0" (as visibility() is given
  // them), none yet, or another text, kept apart.
  static constexpr std::uint8_t Unseen = 2, OtherText = 3;

  bool repeats_visible(int gauge_key, int element, std::string_view value);
  LastRow* last_row(int gauge_key, int element, int event);
  static void grow(std::vector<LastRow>& rows, std::size_t at);
  void write_row(int gauge_key, long update, int element, int event, std::string_view name, std::string_view value,
                 std::string_view detail);
  void form_number_row(LastRow& last, int gauge_key, int slot, const NumberRow& row);
  void start_update(long update);
  char* room(std::size_t most);
  void make_room(std::size_t most);
  char* start_tail(LastRow& last, int gauge_key, int element, std::string_view name, std::size_t most);
  void make_row_room(LastRow& last, int gauge_key, int element, std::string_view name, std::size_t most);
  static void end_tail(LastRow& last, char* end);
  void copy_row(const LastRow& last);

  std::ostream* out_;
  std::map<std::string, int, std::less<>> keys_;              // by gauge name
  std::vector<std::string> gauge_fields_;                     // by gauge key: the name as a CSV field and its comma
  std::vector<std::vector<std::uint8_t>> visible_;            // by gauge key, then element: the last visible row
  std::map<std::pair<int, int>, std::string> other_visible_;  // the text of an OtherText, by gauge key and element
  std::vector<std::vector<LastRow>> last_rows_;               // by gauge key, then element and event
  std::vector<long> counts_ = std::vector<long>(9);           // rows by event, in the order of the list above
  std::vector<char> rows_;                                    // rows not yet handed to the stream
  std::array<NumberText, 16> recent_;                         // texts of numbers lately formed, by their bits
  std::size_t rows_size_ = 0;
  long update_ = -1;  // the update of update_text_, the first field of its rows
  char update_text_[24] = {};
  std::size_t update_size_ = 0;
};

// The event named `name` (one of the list above), as the string literal rows are made with;
// null when there is no such event.
const char* trace_event(std::string_view name);

// A key row's detail: "0x100AC nav1_swap", or just the id for an event the host has no name for.
std::string key_detail(std::uint32_t id);

std::string to_csv(const TraceRow& row);
std::string to_csv(const TraceRowView& row);

}  // namespace panelsim
