#include "runner/protocol.h"

#include <cstring>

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
  if (c.action < Action::Start || c.action > Action::Unload)
    throw ProtocolError("unknown action " + std::to_string(static_cast<int>(c.action)));
  if (c.action == Action::Press) io(c.x), io(c.y);
  if (c.action == Action::Failures) io(c.failures);
}
template <typename IO>
void fields(IO& io, Sync& m) {
  io(m.variables), io(m.named), io(m.tracing), io(m.calls), io(m.want_states);
}
template <typename IO>
void fields(IO& io, RowReport& r) {
  io(r.element), io(r.event), io(r.value), io(r.detail);
}
template <typename IO>
void fields(IO& io, KeyReport& k) {
  io(k.id), io(k.parameter);
}
template <typename IO>
void fields(IO& io, Report& r) {
  io(r.call), io(r.what);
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
  io(m.reports), io(m.named), io(m.pressed), io(m.states);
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
        writer(const_cast<M&>(m));
      },
      message);
  length = static_cast<std::uint32_t>(writer.size() - 4);
  std::memcpy(writer.data(), &length, 4);
  return writer.take();
}

void ReportWriter::put(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

// As Writer writes a Report of each alternative.
void ReportWriter::row(std::uint32_t call, std::int32_t element, std::string_view event, std::string_view value,
                       std::string_view detail) {
  const std::uint8_t alternative = 0;
  put(&call, sizeof call);
  put(&alternative, 1);
  put(&element, sizeof element);
  for (std::string_view text : {event, value, detail}) {
    const auto n = static_cast<std::uint32_t>(text.size());
    put(&n, sizeof n);
    put(text.data(), text.size());
  }
  ++count_;
}

void ReportWriter::key(std::uint32_t call, std::uint32_t id, std::uint32_t parameter) {
  const std::uint8_t alternative = 1;
  put(&call, sizeof call);
  put(&alternative, 1);
  put(&id, sizeof id);
  put(&parameter, sizeof parameter);
  ++count_;
}

void ReportWriter::clear() {
  bytes_.clear();
  count_ = 0;
}

std::vector<std::uint8_t> encode(const Synced& message, const ReportWriter& reports) {
  Writer writer;
  std::uint32_t length = 0;
  Kind kind = Synced::kind;
  writer(length);
  writer(kind);
  std::uint32_t count = reports.count() + static_cast<std::uint32_t>(message.reports.size());
  writer(count);
  for (const Report& report : message.reports) writer(const_cast<Report&>(report));
  writer.put(reports.bytes().data(), reports.bytes().size());
  auto& m = const_cast<Synced&>(message);
  writer(m.named), writer(m.pressed), writer(m.states);
  length = static_cast<std::uint32_t>(writer.size() - 4);
  std::memcpy(writer.data(), &length, 4);
  return writer.take();
}

Message decode(const std::uint8_t* body, std::size_t size) {
  if (size == 0) throw ProtocolError("an empty message");
  Reader reader(body + 1, size - 1);
  Message message = decode_kind(static_cast<Kind>(body[0]), reader);
  reader.finish();
  return message;
}

std::uint32_t frame_length(const std::uint8_t header[4]) {
  std::uint32_t length = 0;
  std::memcpy(&length, header, 4);
  if (length == 0 || length > MaxFrame) throw ProtocolError("a message length of " + std::to_string(length));
  return length;
}

const char* kind_name(const Message& message) {
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::name; }, message);
}

}  // namespace panelsim::runner
