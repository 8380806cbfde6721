// The element kinds the host knows, declared once: each record type with its kind number and
// name, and the one dispatch from an element header to its typed record. Code that handles
// elements visits the typed record (std::visit), so a kind added here and missed there fails to
// compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "records.h"

namespace panelsim {

template <typename Record>
struct ElementKind;
template <>
struct ElementKind<gauge::StaticImageElement> {
  static constexpr std::uint32_t id = gauge::KindStaticImage;
  static constexpr const char* name = "static image";
};
template <>
struct ElementKind<gauge::NeedleElement> {
  static constexpr std::uint32_t id = gauge::KindNeedle;
  static constexpr const char* name = "needle";
};
template <>
struct ElementKind<gauge::StringElement> {
  static constexpr std::uint32_t id = gauge::KindString;
  static constexpr const char* name = "string";
};
template <>
struct ElementKind<gauge::IconElement> {
  static constexpr std::uint32_t id = gauge::KindIcon;
  static constexpr const char* name = "icon";
};
template <>
struct ElementKind<gauge::MovingImageElement> {
  static constexpr std::uint32_t id = gauge::KindMovingImage;
  static constexpr const char* name = "moving image";
};

// Pointers to the typed record, const when the header is.
template <typename Header, typename Record>
using RecordPointer = std::conditional_t<std::is_const_v<Header>, const Record*, Record*>;
template <typename Header>
using ElementRecord =
    std::variant<RecordPointer<Header, gauge::StaticImageElement>, RecordPointer<Header, gauge::NeedleElement>,
                 RecordPointer<Header, gauge::StringElement>, RecordPointer<Header, gauge::IconElement>,
                 RecordPointer<Header, gauge::MovingImageElement>>;

namespace detail {
template <typename Header, std::size_t... I>
std::optional<ElementRecord<Header>> record_by_kind(Header& e, std::index_sequence<I...>) {
  std::optional<ElementRecord<Header>> found;
  auto match = [&]<std::size_t N>() {
    using Pointer = std::variant_alternative_t<N, ElementRecord<Header>>;
    using Record = std::remove_cv_t<std::remove_pointer_t<Pointer>>;
    if (!found && e.kind == ElementKind<Record>::id)
      found.emplace(std::in_place_index<N>, reinterpret_cast<Pointer>(&e));
  };
  (match.template operator()<I>(), ...);
  return found;
}
}  // namespace detail

// The element's record as its kind says; nothing for a kind the host does not know. Reads
// nothing past the header: the caller checks the record's size before it touches the rest.
template <typename Header>
std::optional<ElementRecord<Header>> element_record(Header& element) {
  return detail::record_by_kind(element, std::make_index_sequence<std::variant_size_v<ElementRecord<Header>>>{});
}

// Size of the record of an element kind, 0 for an unknown kind.
inline std::size_t record_size(std::uint32_t kind) {
  gauge::ElementHeader probe{};
  probe.kind = kind;
  const auto record = element_record(probe);
  if (!record) return 0;
  return std::visit([](auto* r) { return sizeof(*r); }, *record);
}

inline const char* kind_name(std::uint32_t kind) {
  gauge::ElementHeader probe{};
  probe.kind = kind;
  const auto record = element_record(probe);
  if (!record) return "unknown";
  return std::visit([](auto* r) { return ElementKind<std::remove_cv_t<std::remove_pointer_t<decltype(r)>>>::name; },
                    *record);
}

// Several lambdas as one visitor.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace panelsim
