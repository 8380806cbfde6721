#include "core/trace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "host_vocabulary.h"

namespace panelsim {

namespace {

constexpr const char* Events[] = {"element", "value", "direction", "text", "image", "visible", "key", "click", "miss"};
constexpr std::string_view EventNames[] = {"element", "value", "direction", "text", "image",
                                           "visible", "key",   "click",     "miss"};
constexpr int VisibleEvent = 5;
// The events an element has a row of at every update: value, direction, text and image.
constexpr int FirstRepeating = 1, RepeatingEvents = 4;
// Rows are handed to the stream in blocks of about this many bytes.
constexpr std::size_t RowsBlock = 16384;

// The event's place in Events, found by its first letters (rows are made by the thousand);
// -1 for a word that is none of them.
int event_slot(const char* event) {
  int slot = -1;
  switch (event[0]) {
    case 'e':
      slot = 0;
      break;
    case 'v':
      slot = event[1] == 'i' ? VisibleEvent : 1;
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
  return event == Events[slot] || std::strcmp(event, Events[slot]) == 0 ? slot : -1;
}

int event_slot(std::string_view event) {
  for (int slot = 0; slot < static_cast<int>(std::size(EventNames)); ++slot) {
    if (event == EventNames[slot]) return slot;
  }
  return -1;
}

// Bytes a CSV field may hold without quotes (it must not begin or end with a space either).
constexpr std::array<bool, 256> PlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != ',' && c != '"';
  return plain;
}();

// The most a field of `size` bytes takes: every byte escaped as \xNN, and the quotes.
constexpr std::size_t most_for_field(std::size_t size) { return 4 * size + 2; }
// The most the update, the element, the event and the commas take.
constexpr std::size_t MostForNumbers = 24 + 24 + 16 + 6;

char* put(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());  // an empty view's data may be null
  return at + text.size();
}

char* put_integer(char* at, long long value) { return std::to_chars(at, at + 24, value).ptr; }

char* put_quoted(char* at, std::string_view text) {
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

// The field as it stands when it may (copied while it is checked), else quoted.
char* put_field(char* at, std::string_view text) {
  if (text.empty()) return at;
  char* start = at;
  for (unsigned char c : text) {
    if (!PlainBytes[c]) return put_quoted(start, text);
    *at++ = static_cast<char>(c);
  }
  return text.front() != ' ' && text.back() != ' ' ? at : put_quoted(start, text);
}

// The row's fields after the gauge: "element,event,value,detail".
char* put_rest(char* at, int element, std::string_view event, std::string_view value, std::string_view detail) {
  if (element >= 0) at = put_integer(at, element);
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
  std::string line(MostForNumbers + most_for_field(row.gauge.size()) + row.event.size() +
                       most_for_field(row.value.size()) + most_for_field(row.detail.size()),
                   '\0');
  char* at = put_integer(line.data(), row.update);
  *at++ = ',';
  at = put_field(at, row.gauge);
  *at++ = ',';
  at = put_rest(at, row.element, row.event, row.value, row.detail);
  line.resize(static_cast<std::size_t>(at - line.data()));
  return line;
}

void Trace::header() {
  flush();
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
  if (made) {
    visible_.emplace_back();
    last_rows_.emplace_back();
    gauge_fields_.push_back(csv_field(gauge) + ",");
  }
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

Trace::LastRow* Trace::last_row(int gauge_key, int element, int event) {
  if (element < 0 || event < FirstRepeating || event >= FirstRepeating + RepeatingEvents) return nullptr;
  std::vector<LastRow>& rows = last_rows_[static_cast<std::size_t>(gauge_key)];
  const auto at = static_cast<std::size_t>(element * RepeatingEvents + event - FirstRepeating);
  if (at >= rows.size()) rows.resize(at + RepeatingEvents);
  return &rows[at];
}

void Trace::visible(int gauge_key, long update, const std::string& gauge, int element, bool shown) {
  const char value = shown ? '1' : '0';
  if (!every_visible && element >= 0) {
    const std::vector<LastVisible>& elements = visible_[static_cast<std::size_t>(gauge_key)];
    if (static_cast<std::size_t>(element) < elements.size()) {
      const LastVisible& last = elements[static_cast<std::size_t>(element)];
      if (last.seen && last.value.size() == 1 && last.value[0] == value) return;
    }
  }
  add(gauge_key, update, gauge, element, Events[VisibleEvent], {&value, 1}, {});
}

void Trace::add(const TraceRow& row) {
  add(gauge_key(row.gauge), row.update, row.gauge, row.element, row.event.c_str(), row.value, row.detail);
}

void Trace::add(int gauge_key, long update, const std::string& gauge, int element, const char* event,
                std::string_view value, std::string_view detail) {
  const int slot = event_slot(event);
  if (slot == VisibleEvent && !every_visible && repeats_visible(gauge_key, element, value)) return;
  if (slot >= 0) ++counts_[static_cast<std::size_t>(slot)];
  if (out_ != nullptr) write_row(gauge_key, update, element, slot, slot >= 0 ? EventNames[slot] : event, value, detail);
  if (observer) observer(TraceRow{update, gauge, element, event, std::string(value), std::string(detail)});
}

void Trace::write_row(int gauge_key, long update, int element, int event, std::string_view name, std::string_view value,
                      std::string_view detail) {
  // Rows of one update share their first field; a gauge's name is made a field once.
  if (update != update_) {
    update_ = update;
    update_size_ = static_cast<std::size_t>(put_integer(update_text_, update) - update_text_);
    update_text_[update_size_++] = ',';
  }
  // Most rows repeat the element's last one but for the update: that one's text, copied.
  LastRow* last = last_row(gauge_key, element, event);
  const bool repeat = last != nullptr && last->set && last->value == value && last->detail == detail;
  const std::string& gauge = gauge_fields_[static_cast<std::size_t>(gauge_key)];
  const std::size_t most = repeat ? update_size_ + last->row.size()
                                  : MostForNumbers + gauge.size() + name.size() + most_for_field(value.size()) +
                                        most_for_field(detail.size());
  if (rows_size_ + most > rows_.size()) {
    flush();
    if (rows_.size() < most) rows_.resize(std::max(most, RowsBlock));
  }
  char* start = rows_.data() + rows_size_;
  char* at = put(start, std::string_view(update_text_, update_size_));
  if (repeat) {
    at = put(at, last->row);
  } else {
    char* row = at;
    at = put(at, gauge);
    at = put_rest(at, element, name, value, detail);
    *at++ = '\n';
    if (last != nullptr) {
      last->set = true;
      last->value = value;
      last->detail = detail;
      last->row.assign(row, at);
    }
  }
  rows_size_ += static_cast<std::size_t>(at - start);
}

void Trace::flush() {
  if (rows_size_ == 0 || out_ == nullptr) return;
  // Straight to the stream's buffer: the stream's own checks cost more than forming the rows.
  const auto size = static_cast<std::streamsize>(rows_size_);
  if (out_->rdbuf()->sputn(rows_.data(), size) != size) out_->setstate(std::ios::badbit);
  rows_size_ = 0;
}

long Trace::count(std::string_view event) const {
  const int slot = event_slot(event);
  return slot >= 0 ? counts_[static_cast<std::size_t>(slot)] : 0;
}

}  // namespace panelsim
