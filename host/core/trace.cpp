#include "core/trace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "host_vocabulary.h"

namespace panelsim {

namespace {

constexpr const char* Events[] = {"element", "value", "direction", "text", "image", "visible", "key", "click", "miss"};
constexpr std::string_view EventNames[] = {"element", "value", "direction", "text", "image",
                                           "visible", "key",   "click",     "miss"};
constexpr int VisibleEvent = 5;
static_assert(static_cast<int>(TraceEvent::Visible) == VisibleEvent && static_cast<int>(TraceEvent::Miss) == 8,
              "TraceEvent numbers the events as Events lists them");
// The events an element has a row of at every update: value, direction, text and image.
constexpr int FirstRepeating = 1, RepeatingEvents = 4;
// Rows are handed to the stream in blocks of about this many bytes.
constexpr std::size_t RowsBlock = 16384;
// A kept row is copied in whole blocks of this many bytes (fixed-size copies, no call), so it
// is kept, and copied to, with room up to the end of its last block.
constexpr std::size_t CopyBlock = 32;
constexpr std::size_t whole_blocks(std::size_t size) { return (size + CopyBlock - 1) / CopyBlock * CopyBlock; }

char* copy_blocks(char* at, const char* from, std::size_t size) {
  for (std::size_t i = 0; i < size; i += CopyBlock) std::memcpy(at + i, from + i, CopyBlock);
  return at + size;
}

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

// The place in Events of each NumberEvent.
constexpr int NumberSlots[] = {1, 2, 4};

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

// Whether the text is a field as it stands, without quotes.
bool plain_field(std::string_view text) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return PlainBytes[c]; });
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

std::string to_csv(const TraceRowView& row) {
  std::string line(MostForNumbers + most_for_field(row.gauge.size()) + row.event_name.size() +
                       most_for_field(row.value.size()) + most_for_field(row.detail.size()),
                   '\0');
  char* at = put_integer(line.data(), row.update);
  *at++ = ',';
  at = put_field(at, row.gauge);
  *at++ = ',';
  at = put_rest(at, row.element, row.event_name, row.value, row.detail);
  line.resize(static_cast<std::size_t>(at - line.data()));
  return line;
}

std::string to_csv(const TraceRow& row) {
  return to_csv(
      TraceRowView{row.update, 0, row.gauge, row.element, TraceEvent::Other, row.event, row.value, row.detail});
}

TraceRow to_row(const TraceRowView& row) {
  return {row.update,
          std::string(row.gauge),
          row.element,
          std::string(row.event_name),
          std::string(row.value),
          std::string(row.detail)};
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
  std::vector<std::uint8_t>& elements = visible_[static_cast<std::size_t>(gauge_key)];
  if (static_cast<std::size_t>(element) >= elements.size())
    elements.resize(static_cast<std::size_t>(element) + 1, Unseen);
  std::uint8_t& last = elements[static_cast<std::size_t>(element)];
  if (value == "0" || value == "1") {
    const auto shown = static_cast<std::uint8_t>(value[0] - '0');
    if (last == shown) return true;
    last = shown;
    return false;
  }
  std::string& other = other_visible_[{gauge_key, element}];
  if (last == OtherText && other == value) return true;
  last = OtherText;
  other = value;
  return false;
}

[[gnu::always_inline]] inline Trace::LastRow* Trace::last_row(int gauge_key, int element, int event) {
  if (element < 0 || event < FirstRepeating || event >= FirstRepeating + RepeatingEvents) return nullptr;
  std::vector<LastRow>& rows = last_rows_[static_cast<std::size_t>(gauge_key)];
  const auto at = static_cast<std::size_t>(element * RepeatingEvents + event - FirstRepeating);
  if (at >= rows.size()) [[unlikely]]
    grow(rows, at);
  return &rows[at];
}

[[gnu::noinline]] void Trace::grow(std::vector<LastRow>& rows, std::size_t at) { rows.resize(at + RepeatingEvents); }

void Trace::visible(int gauge_key, long update, const std::string& gauge, int element, bool shown) {
  const char value = shown ? '1' : '0';
  if (!every_visible && element >= 0) {
    const std::vector<std::uint8_t>& elements = visible_[static_cast<std::size_t>(gauge_key)];
    if (static_cast<std::size_t>(element) < elements.size() && elements[static_cast<std::size_t>(element)] == shown)
      return;
  }
  add(gauge_key, update, gauge, element, Events[VisibleEvent], {&value, 1}, {});
}

void Trace::visibility(int gauge_key, long update, const std::string& gauge, std::span<const std::uint8_t> shown) {
  std::vector<std::uint8_t>& last = visible_[static_cast<std::size_t>(gauge_key)];
  if (last.size() < shown.size()) last.resize(shown.size(), Unseen);
  // Most updates change no element's visibility: one comparison of the whole gauge.
  if (shown.empty() || (!every_visible && std::memcmp(last.data(), shown.data(), shown.size()) == 0)) return;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const char value = shown[i] != 0 ? '1' : '0';
    if (last[i] != (shown[i] != 0) || every_visible)
      add(gauge_key, update, gauge, static_cast<int>(i), Events[VisibleEvent], {&value, 1}, {});
  }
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
  if (observer) {
    observer(TraceRowView{update, gauge_key, gauge, element, static_cast<TraceEvent>(slot),
                          slot >= 0 ? EventNames[slot] : std::string_view(event), value, detail});
  }
}

void Trace::numbers(int gauge_key, long update, const std::string& gauge, std::span<const NumberRow> rows) {
  if (out_ == nullptr) {
    for (const NumberRow& r : rows) {
      const char* event = Events[NumberSlots[static_cast<int>(r.event)]];
      add(gauge_key, update, gauge, r.element, event, r.text->of(r.value, r.form), r.detail);
    }
    return;
  }
  start_update(update);
  // The gauge's kept rows, looked at again only when they grow.
  std::vector<LastRow>& kept = last_rows_[static_cast<std::size_t>(gauge_key)];
  LastRow* first = kept.data();
  std::size_t size = kept.size();
  for (const NumberRow& r : rows) {
    const int slot = NumberSlots[static_cast<int>(r.event)];
    if (r.element < 0) [[unlikely]] {
      add(gauge_key, update, gauge, r.element, Events[slot], r.text->of(r.value, r.form), r.detail);
      continue;
    }
    const auto at = static_cast<std::size_t>(r.element * RepeatingEvents + slot - FirstRepeating);
    if (at >= size) [[unlikely]] {
      grow(kept, at);
      first = kept.data();
      size = kept.size();
    }
    LastRow& last = first[at];
    if (!last.number || last.bits != std::bit_cast<std::uint64_t>(r.value) || last.form != r.form ||
        last.literal != r.detail) [[unlikely]]
      form_number_row(last, gauge_key, slot, r);
    ++counts_[static_cast<std::size_t>(slot)];
    copy_row(last);
    if (observer) [[unlikely]] {
      observer(TraceRowView{update, gauge_key, gauge, r.element, static_cast<TraceEvent>(slot), EventNames[slot],
                            r.text->of(r.value, r.form), r.detail});
      first = kept.data();  // in case it added rows of its own
      size = kept.size();
    }
  }
}

[[gnu::noinline]] void Trace::form_number_row(LastRow& last, int gauge_key, int slot, const NumberRow& row) {
  const auto bits = std::bit_cast<std::uint64_t>(row.value);
  // The twin faces of a gauge (by day and lit) show one number twice in an update.
  const std::string_view number = recent_[(bits * 0x9E3779B97F4A7C15U) >> 60].of(row.value, row.form);
  if (last.literal != row.detail) {
    const std::size_t detail_size = std::strlen(row.detail);
    last.tail_size = 0;
    if (detail_size + 2 <= sizeof last.tail && plain_field({row.detail, detail_size})) {
      last.tail[0] = ',';
      std::memcpy(last.tail + 1, row.detail, detail_size);
      last.tail[detail_size + 1] = '\n';
      last.tail_size = static_cast<std::uint8_t>(detail_size + 2);
    }
  }
  if (last.tail_size != 0) {
    // The number and the row's end as whole buffers: their sizes say where the row ends.
    char* at = start_tail(last, gauge_key, row.element, EventNames[slot], RealTextSize + sizeof last.tail);
    std::memcpy(at, number.data(), RealTextSize);
    std::memcpy(at + number.size(), last.tail, sizeof last.tail);
    last.row_size = last.prefix_size + number.size() + last.tail_size;
  } else {
    // A number's text never needs quotes.
    const std::size_t detail_size = std::strlen(row.detail);
    char* at =
        put(start_tail(last, gauge_key, row.element, EventNames[slot], number.size() + most_for_field(detail_size)),
            number);
    *at++ = ',';
    end_tail(last, put_field(at, {row.detail, detail_size}));
  }
  last.number = true;
  last.bits = bits;
  last.form = row.form;
  last.literal = row.detail;
}

// Rows of one update share their first field, made once.
[[gnu::always_inline]] inline void Trace::start_update(long update) {
  if (update == update_) return;
  update_ = update;
  update_size_ = static_cast<std::size_t>(put_integer(update_text_, update) - update_text_);
  update_text_[update_size_++] = ',';
}

// Room for `most` bytes after the rows so far.
[[gnu::always_inline]] inline char* Trace::room(std::size_t most) {
  if (rows_size_ + most > rows_.size()) [[unlikely]]
    make_room(most);
  return rows_.data() + rows_size_;
}

[[gnu::noinline]] void Trace::make_room(std::size_t most) {
  flush();
  if (rows_.size() < most) rows_.resize(std::max(most, RowsBlock));
}

// The element's kept row of an event from its value on, `most` bytes of room for the value
// and detail fields: the fields before them are made the first time only.
[[gnu::always_inline]] inline char* Trace::start_tail(LastRow& last, int gauge_key, int element, std::string_view name,
                                                      std::size_t most) {
  // The comma between the two fields and the line's end.
  if (last.prefix_size == 0 || last.row.size() < last.prefix_size + most + 2) [[unlikely]]
    make_row_room(last, gauge_key, element, name, most + 2);
  return last.row.data() + last.prefix_size;
}

[[gnu::noinline]] void Trace::make_row_room(LastRow& last, int gauge_key, int element, std::string_view name,
                                            std::size_t most) {
  if (last.prefix_size == 0) {
    const std::string& gauge = gauge_fields_[static_cast<std::size_t>(gauge_key)];
    last.row.resize(whole_blocks(MostForNumbers + gauge.size() + name.size()));
    char* at = put_integer(put(last.row.data(), gauge), element);
    *at++ = ',';
    at = put(at, name);
    *at++ = ',';
    last.prefix_size = static_cast<std::size_t>(at - last.row.data());
  }
  const std::size_t size = whole_blocks(last.prefix_size + most);
  if (last.row.size() < size) last.row.resize(size);
}

void Trace::end_tail(LastRow& last, char* end) {
  *end++ = '\n';
  last.row_size = static_cast<std::size_t>(end - last.row.data());
}

// The kept row under the update under way (start_update), both copied whole.
[[gnu::always_inline]] inline void Trace::copy_row(const LastRow& last) {
  char* start = room(sizeof update_text_ + whole_blocks(last.row_size));
  std::memcpy(start, update_text_, sizeof update_text_);
  char* end = copy_blocks(start + update_size_, last.row.data(), last.row_size);
  rows_size_ += static_cast<std::size_t>(end - start);
}

void Trace::write_row(int gauge_key, long update, int element, int event, std::string_view name, std::string_view value,
                      std::string_view detail) {
  start_update(update);
  // Most rows repeat the element's last one but for the update: that one is copied.
  if (LastRow* last = last_row(gauge_key, element, event)) {
    if (last->number || last->value != value || last->detail != detail || last->prefix_size == 0) {
      char* at = put_field(
          start_tail(*last, gauge_key, element, name, most_for_field(value.size()) + most_for_field(detail.size())),
          value);
      *at++ = ',';
      end_tail(*last, put_field(at, detail));
      last->number = false;
      last->literal = nullptr;
      last->value = value;
      last->detail = detail;
    }
    copy_row(*last);
    return;
  }
  const std::string& gauge = gauge_fields_[static_cast<std::size_t>(gauge_key)];
  char* start =
      room(MostForNumbers + gauge.size() + name.size() + most_for_field(value.size()) + most_for_field(detail.size()));
  char* at = put(start, std::string_view(update_text_, update_size_));
  at = put(at, gauge);
  at = put_rest(at, element, name, value, detail);
  *at++ = '\n';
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
