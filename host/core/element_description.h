// Element descriptions and states taken from a module's records, for a module whose records
// are in this process (the twin, and the 32-bit runner before it sends them on).
#pragma once

#include <cstdint>

#include "core/element_kinds.h"
#include "core/element_view.h"
#include "records.h"

namespace panelsim {

// A copy of the record; `element` must be a record of a known kind, whole (checked).
// `failures`: the entries of its failure list before the end record, as the checker counted
// them; the list is read no further.
ElementDescription describe_element(const gauge::ElementHeader& element, int parent, int depth, int failures);

// The record kind a description copies: its number and its name.
std::uint32_t kind_of(const ElementKindDescription& kind);
const char* kind_name(const ElementKindDescription& kind);

// The parts of an element's state that live in its record: its flags, an icon's image, a
// string's text buffer (when the host has set one).
void read_record_state(const gauge::ElementHeader& element, ElementState& state);

// The same from the typed record, found once (the host reads every state at every update).
void read_text_state(const gauge::StringElement& element, ElementState& state);
inline void read_contents(const gauge::StringElement* s, ElementState& state) { read_text_state(*s, state); }
inline void read_contents(const gauge::IconElement* icon, ElementState& state) {
  state.icon_image = icon->source.value.whole;
}

// Whether an element's record holds state beyond its flags: read_contents reads it.
template <typename Record>
constexpr bool holds_contents = requires(const Record* r, ElementState& state) {
  read_contents(r, state);
};

template <typename... Pointer>
void read_record_state(const std::variant<Pointer...>& record, ElementState& state) {
  std::visit(
      [&](const auto* r) {
        state.draw_flags = r->header.draw_flags;
        if constexpr (holds_contents<std::remove_cvref_t<decltype(*r)>>) read_contents(r, state);
      },
      record);
}

}  // namespace panelsim
