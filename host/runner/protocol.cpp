#include "runner/protocol.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace panelsim::runner {
namespace {

// Each message's fields are listed once, in `fields`, for the writer and the reader alike.
class Writer {
 public:
  Writer() { bytes_.resize(4096); }

  template <typename T>
  requires std::is_arithmetic_v<T>
  void operator()(T& v) { put(&v, sizeof v); }
  void operator()(bool& v) {
    std::uint8_t b = v ? 1 : 0;
    (*this)(b);
  }
  void operator()(std::string& s) {
    auto n = static_cast<std::uint32_t>(s.size());
    (*this)(n);
    put(s.data(), s.size());
  }
  void operator()(std::vector<std::uint8_t>& data) {
    auto n = static_cast<std::uint32_t>(data.size());
    (*this)(n);
    put(data.data(), data.size());
  }
  template <typename E>
  requires std::is_enum_v<E>
  void operator()(E& e) {
    auto raw = static_cast<std::underlying_type_t<E>>(e);
    (*this)(raw);
  }
  template <typename T>
  void operator()(std::vector<T>& list) {
    auto n = static_cast<std::uint32_t>(list.size());
    (*this)(n);
    for (T& item : list) (*this)(item);
  }
  // A variant as its alternative's index, then the alternative.
  template <typename... T>
  void operator()(std::variant<T...>& v) {
    auto index = static_cast<std::uint8_t>(v.index());
    (*this)(index);
    std::visit([this](auto& alternative) { (*this)(alternative); }, v);
  }
  template <typename T>
  requires std::is_class_v<T>
  void operator()(T& record) { fields(*this, record); }

  std::size_t size() const { return used_; }
  std::uint8_t* data() { return bytes_.data(); }
  std::vector<std::uint8_t> take() {
    bytes_.resize(used_);
    return std::move(bytes_);
  }

  // Grows by doubling, so a message of many small fields costs few allocations.
  void put(const void* data, std::size_t n) {
    if (used_ + n > bytes_.size()) bytes_.resize(std::max(bytes_.size() * 2, used_ + n));
    if (n > 0) std::memcpy(bytes_.data() + used_, data, n);
    used_ += n;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// The fewest bytes a value of its type takes on the wire (every list empty, every variant its
// smallest alternative), so a reader can tell a count that its message cannot hold.
class Sizer {
 public:
  template <typename T>
  requires std::is_arithmetic_v<T>
  void operator()(T&) { size += sizeof(T); }
  void operator()(bool&) { size += 1; }
  void operator()(std::string&) { size += 4; }
  template <typename E>
  requires std::is_enum_v<E>
  void operator()(E&) { size += sizeof(std::underlying_type_t<E>); }
  template <typename T>
  void operator()(std::vector<T>&) {
    size += 4;
  }
  template <typename... T>
  void operator()(std::variant<T...>&) {
    size += 1 + std::min({least<T>()...});
  }
  template <typename T>
  requires std::is_class_v<T>
  void operator()(T& record) { fields(*this, record); }

  template <typename T>
  static std::size_t least() {
    static const std::size_t n = [] {
      T value{};
      Sizer sizer;
      sizer(value);
      return std::max<std::size_t>(sizer.size, 1);
    }();
    return n;
  }

  std::size_t size = 0;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}

  template <typename T>
  requires std::is_arithmetic_v<T>
  void operator()(T& v) { take(&v, sizeof v); }
  void operator()(bool& v) {
    std::uint8_t b = 0;
    (*this)(b);
    if (b > 1) throw ProtocolError("a flag that is neither 0 nor 1");
    v = b == 1;
  }
  void operator()(std::string& s) {
    const std::uint32_t n = count(1);
    s.assign(reinterpret_cast<const char*>(data_), n);
    skip(n);
  }
  void operator()(std::vector<std::uint8_t>& data) {
    const std::uint32_t n = count(1);
    data.assign(data_, data_ + n);
    skip(n);
  }
  template <typename E>
  requires std::is_enum_v<E>
  void operator()(E& e) {
    std::underlying_type_t<E> raw{};
    (*this)(raw);
    e = static_cast<E>(raw);
  }
  template <typename T>
  void operator()(std::vector<T>& list) {
    // A count of more items than the bytes left can carry is garbled: refused before any is made.
    const std::uint32_t n = count(Sizer::least<T>());
    list.resize(n);
    for (T& item : list) (*this)(item);
  }
  template <typename... T>
  void operator()(std::variant<T...>& v) {
    std::uint8_t index = 0;
    (*this)(index);
    if (index >= sizeof...(T))
      throw ProtocolError("an alternative " + std::to_string(index) + " of " + std::to_string(sizeof...(T)));
    emplace<0>(v, index);
    std::visit([this](auto& alternative) { (*this)(alternative); }, v);
  }
  template <typename T>
  requires std::is_class_v<T>
  void operator()(T& record) { fields(*this, record); }

  void finish() const {
    if (left_ != 0) throw ProtocolError(std::to_string(left_) + " bytes after the end of the message");
  }

 private:
  std::uint32_t count(std::size_t least_each) {
    std::uint32_t n = 0;
    (*this)(n);
    if (n > left_ / least_each) throw ProtocolError("a count of " + std::to_string(n) + " past the end of the message");
    return n;
  }
  template <std::size_t I, typename V>
  static void emplace(V& v, std::size_t index) {
    if constexpr (I < std::variant_size_v<V>) {
      if (index == I) {
        v.template emplace<I>();
      } else {
        emplace<I + 1>(v, index);
      }
    }
  }
  void take(void* out, std::size_t n) {
    if (n > left_) throw ProtocolError("the message ends early");
    std::memcpy(out, data_, n);
    skip(n);
  }
  void skip(std::size_t n) {
    data_ += n;
    left_ -= n;
  }

  const std::uint8_t* data_;
  std::size_t left_;
};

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
  io(m.path);
}
template <typename IO>
void fields(IO& io, GaugeDescription& d) {
  io(d.path), io(d.module_key), io(d.name), io(d.version), io(d.default_size), io(d.width), io(d.height);
  io(d.elements);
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
  io(m.line), io(m.status);
}
template <typename IO>
void fields(IO&, Quit&) {}
template <typename IO>
void fields(IO&, Bye&) {}

template <typename M>
constexpr Kind kind_of();
template <>
constexpr Kind kind_of<Hello>() {
  return Kind::Hello;
}
template <>
constexpr Kind kind_of<Loaded>() {
  return Kind::Loaded;
}
template <>
constexpr Kind kind_of<Synced>() {
  return Kind::Synced;
}
template <>
constexpr Kind kind_of<InfoText>() {
  return Kind::InfoText;
}
template <>
constexpr Kind kind_of<Fault>() {
  return Kind::Fault;
}
template <>
constexpr Kind kind_of<Bye>() {
  return Kind::Bye;
}
template <>
constexpr Kind kind_of<Load>() {
  return Kind::Load;
}
template <>
constexpr Kind kind_of<Sync>() {
  return Kind::Sync;
}
template <>
constexpr Kind kind_of<Info>() {
  return Kind::Info;
}
template <>
constexpr Kind kind_of<Quit>() {
  return Kind::Quit;
}

template <std::size_t I = 0>
Message decode_kind(Kind kind, Reader& reader) {
  if constexpr (I == std::variant_size_v<Message>) {
    throw ProtocolError("unknown message kind " + std::to_string(static_cast<int>(kind)));
  } else {
    using M = std::variant_alternative_t<I, Message>;
    if (kind != kind_of<M>()) return decode_kind<I + 1>(kind, reader);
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
        Kind kind = kind_of<M>();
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
  Kind kind = Kind::Synced;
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
  static const char* const names[] = {"Hello", "Loaded", "Synced", "InfoText", "Fault",
                                      "Bye",   "Load",   "Sync",   "Info",     "Quit"};
  return names[message.index()];
}

}  // namespace panelsim::runner
