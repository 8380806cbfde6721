/*
 * Turns messages into length-prefixed frames and back. A fields() template per type names its
 * members in wire order and serves both Writer and Reader, so the two directions share one layout.
 * encode() and decode() reach the right type through the Message variant. ReportWriter instead
 * packs reports straight behind a frame header it leaves blank, which finish() or finish_part()
 * fills in, and clear() begins the next batch. ReportReader walks those packed bytes and throws
 * ProtocolError where they do not add up.
 */
#include "runner/protocol.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "runner/wire.h"

namespace panelsim::runner {
namespace wire {

// Each message's fields, in their order on the wire.
template <typename IO>
void fields(IO& io, gauge::PixelPoint& p) {
  io(p.x), io(p.y);
}
template <typename IO>
void fields(IO& io, Hello& m) {
  io(m.magic), io(m.version);
}
template <typename IO>
void fields(IO& io, gauge::PixelBox& b) {
  io(b.x), io(b.y), io(b.width), io(b.height);
}
template <typename IO>
void fields(IO& io, gauge::ScalePoint& p) {
  io(p.point), io(p.value), io(p.host_area[0]), io(p.host_area[1]);
}
template <typename IO>
void fields(IO& io, FailureReaction& f) {
  io(f.failure), io(f.reaction);
}
// One overload per element kind of ElementKindDescription.
template <typename IO>
void fields(IO&, StaticImageDescription&) {}
template <typename IO>
void fields(IO& io, NeedleDescription& n) {
  io(n.source_token), io(n.value_routine), io(n.tip), io(n.turn_limit), io(n.scale);
}
template <typename IO>
void fields(IO& io, StringDescription& s) {
  io(s.source_token), io(s.text_routine), io(s.box_size), io(s.font_name), io(s.font_weight), io(s.font_charset);
  io(s.text_colour), io(s.back_colour), io(s.highlight_colour), io(s.text_format), io(s.max_chars);
}
template <typename IO>
void fields(IO& io, IconDescription& i) {
  io(i.source_token), io(i.image_count);
}
template <typename IO>
void fields(IO& io, MovingImageDescription& m) {
  io(m.x_source_token), io(m.x_value_routine), io(m.x_min), io(m.x_max);
  io(m.y_source_token), io(m.y_value_routine), io(m.y_min), io(m.y_max);
}
template <typename IO>
void fields(IO& io, ElementDescription& e) {
  io(e.parent), io(e.depth), io(e.bitmap_id), io(e.position), io(e.pivot), io(e.draw_flags), io(e.failures), io(e.kind);
}
template <typename IO>
void fields(IO& io, BitmapResource& b) {
  io(b.id), io(b.data);
}
template <typename IO>
void fields(IO& io, Load& m) {
  io(m.path), io(m.gauge);
}
template <typename IO>
void fields(IO& io, GaugeDescription& d) {
  io(d.path), io(d.module_key), io(d.name), io(d.version), io(d.default_size), io(d.width), io(d.height);
  io(d.elements), io(d.module_gauges);
}
template <typename IO>
void fields(IO& io, Loaded& m) {
  io(m.gauge), io(m.description), io(m.bitmaps);
}
template <typename IO>
void fields(IO& io, VariableChange& c) {
  io(c.token), io(c.value);
}
template <typename IO>
void fields(IO& io, NamedChange& c) {
  io(c.name), io(c.value);
}
template <typename IO>
void fields(IO& io, Call& c) {
  io(c.gauge), io(c.action);
  // When reading, the action has just come off the wire, so it is tested before it decides which
  // fields follow. Start is 1 and SetNamed 10, so 0 and 11 are refused. A Press goes on with x and
  // y, while a Start ends here and leaves the other members at their defaults.
  if (c.action < Action::Start || c.action > Action::SetNamed)
    throw ProtocolError("unknown action " + std::to_string(static_cast<int>(c.action)));
  if (c.action == Action::Press) io(c.x), io(c.y);
  if (c.action == Action::Failures) io(c.failures);
  if (c.action == Action::Set) io(c.variable);
  if (c.action == Action::SetNamed) io(c.named);
}
template <typename IO>
void fields(IO& io, Sync& m) {
  io(m.variables), io(m.named), io(m.tracing), io(m.calls), io(m.want_states);
}
// (The reader and the writer take a list of their own, wherever its bytes lie: wire.h.)
template <typename IO>
void fields(IO& io, ReportList& r) {
  // ReportWriter::finish_frame() puts the count at offset 5 and its callers put the byte count at
  // offset 9, which relies on this order.
  io(r.count), io(r.bytes);
}
template <typename IO>
void fields(IO& io, ElementState& s) {
  io(s.draw_flags), io(s.blanked), io(s.needle_degrees), io(s.moving_x), io(s.moving_y), io(s.icon_image), io(s.text);
}
template <typename IO>
void fields(IO& io, BoundVariableInfo& b) {
  io(b.token), io(b.name), io(b.found);
}
template <typename IO>
void fields(IO& io, MouseAreaInfo& a) {
  io(a.number), io(a.area), io(a.cursor), io(a.event_mask), io(a.registered);
}
template <typename IO>
void fields(IO& io, GaugeBindings& g) {
  io(g.gauge), io(g.bound), io(g.areas);
}
template <typename IO>
void fields(IO& io, GaugeState& g) {
  io(g.gauge), io(g.states), io(g.bindings);
}
template <typename IO>
void fields(IO& io, Synced& m) {
  // ReportWriter::finish() writes the last three by hand after its packed reports, so a change of
  // order or a new field has to be made there too.
  io(m.reports), io(m.named), io(m.pressed), io(m.states);
}
template <typename IO>
void fields(IO& io, Reports& m) {
  io(m.reports);
}
template <typename IO>
void fields(IO& io, Info& m) {
  io(m.path);
}
template <typename IO>
void fields(IO& io, InfoText& m) {
  io(m.text);
}
template <typename IO>
void fields(IO& io, Fault& m) {
  io(m.line), io(m.status), io(m.file), io(m.routine);
}
template <typename IO>
void fields(IO&, Quit&) {}
template <typename IO>
void fields(IO&, Bye&) {}

}  // namespace wire

namespace {

using wire::Reader;
using wire::Writer;

// Takes a pointer so that the message types can be deduced without a Message being made; the
// pointer itself is not read.
template <typename... M>
constexpr bool kinds_apart(const std::variant<M...>*) {
  const Kind kinds[] = {M::kind...};
  for (std::size_t i = 0; i < sizeof...(M); ++i) {
    for (std::size_t j = i + 1; j < sizeof...(M); ++j) {
      if (kinds[i] == kinds[j]) return false;
    }
  }
  return true;
}
// decode_kind() stops at the first alternative whose kind matches, so a second one of the same
// kind could never be decoded.
static_assert(kinds_apart(static_cast<const Message*>(nullptr)), "two messages of one kind");

template <std::size_t I = 0>
Message decode_kind(Kind kind, Reader& reader) {
  if constexpr (I == std::variant_size_v<Message>) {
    throw ProtocolError("unknown message kind " + std::to_string(static_cast<int>(kind)));
  } else {
    using M = std::variant_alternative_t<I, Message>;
    if (kind != M::kind) return decode_kind<I + 1>(kind, reader);
    M message{};
    reader(message);
    return message;
  }
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
  Writer writer;
  std::uint32_t length = 0;
  writer(length);  // filled in below
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        Kind kind = M::kind;
        writer(kind);
        // The const_cast is there because fields() takes plain references, which the Reader needs
        // to store what it reads.
        writer(const_cast<M&>(m));
      },
      message);
  // The length leaves out its own four bytes: a Quit, whose body is just its kind, announces 1.
  length = static_cast<std::uint32_t>(writer.size() - 4);
  std::memcpy(writer.data(), &length, 4);
  return writer.take();
}

namespace {

// This is 13: the length lies at 0, the kind at 4, the report count at 5 and the reports' byte
// count at 9.
constexpr std::size_t ReportsAt = ReportWriter::ReportsAt;
// The fewest bytes a report takes (SameVisibility: its call and kind).
constexpr std::size_t LeastReport = 5;
// A Number's fields: element, event, form, detail and value.
constexpr std::size_t NumberBytes = 4 + 3 + 8;

// Compares by text. An unknown event throws, since a Row has no other way to name it, whereas an
// unknown detail can still travel as text.
std::uint8_t event_number(const char* event) {
  for (std::size_t i = 0; i < std::size(ReportEvents); ++i) {
    if (std::strcmp(event, ReportEvents[i]) == 0) return static_cast<std::uint8_t>(i);
  }
  throw std::invalid_argument(std::string("a report of an event \"") + event + "\", which the trace does not know");
}

}  // namespace

// The vector's size is the space at hand and used_ how much of it is filled; the caller advances
// used_. With 4090 of 4096 bytes used, asking for 12 grows it to 8192. Growing can move the
// buffer, so a pointer taken before this call must not be used after it.
std::uint8_t* ReportWriter::room(std::size_t size) {
  if (used_ + size > bytes_.size()) bytes_.resize(std::max(bytes_.size() * 2, used_ + size));
  return bytes_.data() + used_;
}

namespace {

// Fixed sizes, so the compiler copies them in place rather than calling the C library (a call
// into Wine's for a handful of bytes, hundreds of thousands of times a flight).
template <typename T>
std::uint8_t* put_fixed(std::uint8_t* at, T value) {
  // Copied rather than stored through a cast pointer, because texts of any length leave later
  // fields unaligned.
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

// Advances all three arguments, so that a following call with a smaller N carries on where this
// one stopped.
template <std::size_t N>
void copy_piece(std::uint8_t*& at, const char*& from, std::size_t& left) {
  while (left >= N) {
    std::memcpy(at, from, N);
    at += N, from += N, left -= N;
  }
}

// A text: its length, then its bytes, in pieces of fixed size.
std::uint8_t* put_text(std::uint8_t* at, std::string_view text) {
  at = put_fixed(at, static_cast<std::uint32_t>(text.size()));
  const char* from = text.data();
  std::size_t left = text.size();
  // A text of 11 bytes goes as one piece of 8 and three of 1. The pass of 1 has to come last to
  // use up the remainder.
  copy_piece<8>(at, from, left);
  copy_piece<1>(at, from, left);
  return at;
}

}  // namespace

// Events come as the literals of a few places in the host: each pointer is looked up once.
std::uint8_t ReportWriter::event_of(const char* event) {
  // Matches the pointer, not the text, so the text behind a pointer once seen must not change. The
  // same text at another address takes an entry of its own, and once seen_ is full, new pointers
  // are still looked up by text but not remembered.
  for (std::size_t i = 0; i < events_seen_; ++i) {
    if (seen_[i].name == event) return seen_[i].number;
  }
  const std::uint8_t number = event_number(event);
  if (events_seen_ < seen_.size()) seen_[events_seen_++] = {event, number};
  return number;
}

// Makes room for head and fields together, so the caller can write its fields without another
// check; `size` must cover them. used_ moves past the head here, and the caller moves it past the
// fields.
void ReportWriter::start(std::uint32_t call, ReportKind kind, std::size_t size) {
  std::uint8_t* at = room(5 + size);
  at = put_fixed(at, call);
  put_fixed(at, kind);
  used_ += 5;
  ++count_;
}

void ReportWriter::row(std::uint32_t call, std::int32_t element, const char* event, std::string_view value,
                       std::string_view detail) {
  // Looked up before start(), so that an unknown event throws while nothing has been written or
  // counted.
  const std::uint8_t number = event_of(event);
  start(call, ReportKind::Row, 4 + 1 + 4 + value.size() + 4 + detail.size());
  std::uint8_t* at = bytes_.data() + used_;
  at = put_fixed(at, element);
  at = put_fixed(at, number);
  at = put_text(at, value);
  at = put_text(at, detail);
  used_ = static_cast<std::size_t>(at - bytes_.data());
}

void ReportWriter::key(std::uint32_t call, std::uint32_t id, std::uint32_t parameter) {
  start(call, ReportKind::Key, 8);
  std::uint8_t* at = bytes_.data() + used_;
  at = put_fixed(at, id);
  put_fixed(at, parameter);
  used_ += 8;
}

void ReportWriter::visibility(std::uint32_t call, std::uint32_t elements, std::span<const std::uint8_t> shown) {
  // Rounds up to whole bytes: 9 elements take 2. `shown` must hold at least that many.
  const std::size_t bits = (elements + 7) / 8;
  start(call, ReportKind::Visibility, 4 + bits);
  put_fixed(bytes_.data() + used_, elements);
  std::memcpy(bytes_.data() + used_ + 4, shown.data(), bits);
  used_ += 4 + bits;
}

void ReportWriter::same_visibility(std::uint32_t call) { start(call, ReportKind::SameVisibility, 0); }

// Details come as the literals of a few places in the host: compared by pointer once seen.
int ReportWriter::detail_of(const char* detail) {
  for (std::size_t i = 0; i < details_seen_.size(); ++i) {
    if (details_seen_[i] == detail) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < std::size(ReportDetails); ++i) {
    if (std::strcmp(detail, ReportDetails[i]) == 0) {
      details_seen_[i] = detail;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ReportWriter::number(std::uint32_t call, const NumberRow& r) {
  const int detail = detail_of(r.detail);
  // The wire names a Number's detail by its place in the list, so this one goes as a Row with the
  // number formatted here. row() copies the text before the local buffer goes out of scope.
  if (detail < 0) [[unlikely]] {
    char text[RealTextSize];
    row(call, r.element, event_name(r.event), {text, put_number(text, r.value, r.form)}, r.detail);
    return;
  }
  start(call, ReportKind::Number, NumberBytes);
  std::uint8_t* at = bytes_.data() + used_;
  at = put_fixed(at, static_cast<std::int32_t>(r.element));
  // Event and form are written at the size of their enums, which must stay one byte for
  // NumberBytes and read_number() to hold.
  at = put_fixed(at, r.event);
  at = put_fixed(at, r.form);
  at = put_fixed(at, static_cast<std::uint8_t>(detail));
  put_fixed(at, r.value);
  used_ += NumberBytes;
}

// Leaves the header's 13 bytes free and makes sure they exist, since finish_frame() writes them
// without asking for room. The buffer keeps its size, and the events and details already seen stay
// known.
void ReportWriter::clear() {
  if (bytes_.size() < 4096) bytes_.resize(4096);
  used_ = ReportsAt;
  count_ = 0;
}

std::span<const std::uint8_t> ReportWriter::finish(const Synced& message) {
  // Measured before the tail is added, because the count covers the reports alone.
  const auto report_bytes = static_cast<std::uint32_t>(used_ - ReportsAt);
  Writer tail;
  auto& m = const_cast<Synced&>(message);
  tail(m.named), tail(m.pressed), tail(m.states);
  // room() may move the buffer, so the header is written through a fresh bytes_.data() afterwards.
  std::memcpy(room(tail.size()), tail.data(), tail.size());
  used_ += tail.size();
  std::memcpy(bytes_.data() + 9, &report_bytes, 4);
  return finish_frame(Synced::kind);
}

// A Reports message has nothing after its list, so no tail is added.
std::span<const std::uint8_t> ReportWriter::finish_part() {
  const auto report_bytes = static_cast<std::uint32_t>(used_ - ReportsAt);
  std::memcpy(bytes_.data() + 9, &report_bytes, 4);
  return finish_frame(Reports::kind);
}

// The frame's length, kind and report count.
std::span<const std::uint8_t> ReportWriter::finish_frame(Kind kind) {
  // Two SameVisibility reports in a part make used_ 13 + 10 = 23 and the length 19.
  const auto length = static_cast<std::uint32_t>(used_ - 4);
  std::memcpy(bytes_.data(), &length, 4);
  std::memcpy(bytes_.data() + 4, &kind, 1);
  std::memcpy(bytes_.data() + 5, &count_, 4);
  return {bytes_.data(), used_};
}

// Reads of the list pass through here, so this one test bounds them. It compares sizes rather than
// pointers, so a huge length from the wire cannot overflow the comparison.
const std::uint8_t* ReportReader::take(std::size_t n) {
  if (n > left_) throw ProtocolError("a report ends early");
  const std::uint8_t* at = at_;
  at_ += n;
  left_ -= n;
  return at;
}

std::string_view ReportReader::text() {
  const auto n = number<std::uint32_t>();
  // The view points into the list's bytes and lasts no longer than they do.
  return {reinterpret_cast<const char*>(take(n)), n};
}

// Its fields taken at once: a flight's replies hold hundreds of thousands.
void ReportReader::read_number(NumberRow& row) {
  // One bounds check covers the 15 bytes. The offsets mirror ReportWriter::number(): element at 0,
  // event at 4, form at 5, detail at 6, value at 7.
  const std::uint8_t* at = take(NumberBytes);
  std::int32_t element;
  std::memcpy(&element, at, 4);
  const std::uint8_t event = at[4], form = at[5], detail = at[6];
  // Tested before the casts and the table lookup. An enumerator added after Image or Whole is
  // refused until its bound here is moved.
  if (event > static_cast<std::uint8_t>(NumberEvent::Image))
    throw ProtocolError("a number of event " + std::to_string(event));
  if (form > static_cast<std::uint8_t>(NumberForm::Whole))
    throw ProtocolError("a number of form " + std::to_string(form));
  if (detail >= std::size(ReportDetails)) throw ProtocolError("a number of detail " + std::to_string(detail));
  row.element = element;
  row.event = static_cast<NumberEvent>(event);
  row.form = static_cast<NumberForm>(form);
  row.detail = ReportDetails[detail];
  std::memcpy(&row.value, at + 7, 8);
  // A caller may reuse one view for many reports, so a text left from before must not pass for
  // this number's.
  row.text = nullptr;
}

// Sets just the fields of the report's kind; in a reused view the others keep what an earlier
// report left. Count and bytes must run out together: spare bytes are refused here, missing ones
// by take().
bool ReportReader::next(ReportView& report) {
  if (count_ == 0) {
    if (left_ != 0) throw ProtocolError(std::to_string(left_) + " bytes after the last report");
    return false;
  }
  --count_;
  const std::uint8_t* head = take(5);
  std::memcpy(&report.call, head, 4);
  report.kind = static_cast<ReportKind>(head[4]);
  switch (report.kind) {
    case ReportKind::Row: {
      report.element = number<std::int32_t>();
      const auto event = number<std::uint8_t>();
      if (event >= std::size(ReportEvents)) throw ProtocolError("a report of event " + std::to_string(event));
      report.event = ReportEvents[event];
      report.value = text();
      report.detail = text();
      return true;
    }
    case ReportKind::Key:
      report.id = number<std::uint32_t>();
      report.parameter = number<std::uint32_t>();
      return true;
    case ReportKind::Visibility:
      report.elements = number<std::uint32_t>();
      // Tested before the rounding below, which is done in 32 bits: 0xFFFFFFFF + 7 would wrap to 6
      // and ask for no bytes at all.
      if (report.elements > left_ * 8) throw ProtocolError("a report ends early");
      report.shown = take((report.elements + 7) / 8);
      return true;
    case ReportKind::SameVisibility:
      return true;
    case ReportKind::Number:
      read_number(report.number);
      return true;
  }
  // Reached when the kind byte matches no case, such as 5.
  throw ProtocolError("a report of kind " + std::to_string(static_cast<int>(report.kind)));
}

namespace {

// A count of more reports than the bytes can hold is refused at once; copied, every report is
// read once as it arrives, so that a garbled one is refused with the reply rather than met
// half-way through.
void check(const ReportList& list, DecodeReports reports) {
  // With 5 bytes the least a report takes, 20 bytes can hold 4, so a count of 5 is refused.
  if (list.count > list.view().size() / LeastReport)
    throw ProtocolError("a count of " + std::to_string(list.count) + " past the end of the message");
  if (reports == DecodeReports::InPlace) return;
  ReportReader reader(list);
  ReportView report;
  while (reader.next(report)) {
  }
}

}  // namespace

Message decode(const std::uint8_t* body, std::size_t size, DecodeReports reports) {
  // Tested first because the kind is read from body[0] and size - 1 would wrap round at zero.
  if (size == 0) throw ProtocolError("an empty message");
  Reader reader(body + 1, size - 1, reports);
  Message message = decode_kind(static_cast<Kind>(body[0]), reader);
  reader.finish();
  if (const auto* synced = std::get_if<Synced>(&message)) check(synced->reports, reports);
  if (const auto* part = std::get_if<Reports>(&message)) check(part->reports, reports);
  return message;
}

std::uint32_t frame_length(const std::uint8_t header[4]) {
  std::uint32_t length = 0;
  std::memcpy(&length, header, 4);
  // Zero is refused because a body has at least its kind byte; a length of exactly MaxFrame
  // passes.
  if (length == 0 || length > MaxFrame) throw ProtocolError("a message length of " + std::to_string(length));
  return length;
}

const char* kind_name(const Message& message) {
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::name; }, message);
}

}  // namespace panelsim::runner
