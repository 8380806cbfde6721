// The wire form of the runner's messages: a writer, a reader and a sizer that walk a value's
// fields alike. Integers and reals little-endian as they lie in memory, flags one byte, strings
// and lists a 32-bit count and their items, a variant its alternative's index (one byte) and
// that alternative; a record is its `fields(io, record)`, found by argument lookup, so each
// record's fields are listed once for all three.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "runner/protocol.h"

namespace panelsim::runner::wire {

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
  // Its count, then its bytes as a list of bytes, wherever they lie.
  void operator()(ReportList& list) {
    (*this)(list.count);
    const std::span<const std::uint8_t> bytes = list.view();
    auto n = static_cast<std::uint32_t>(bytes.size());
    (*this)(n);
    put(bytes.data(), bytes.size());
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
  Reader(const std::uint8_t* data, std::size_t size, DecodeReports reports = DecodeReports::Copied)
      : data_(data), left_(size), reports_(reports) {}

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
  // Its count, then its bytes as a list of bytes: in place when asked.
  void operator()(ReportList& list) {
    (*this)(list.count);
    if (reports_ == DecodeReports::Copied) {
      (*this)(list.bytes);
      return;
    }
    const std::uint32_t n = count(1);
    list.bytes.clear();
    list.in_frame = {data_, n};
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
  DecodeReports reports_;
};

}  // namespace panelsim::runner::wire
