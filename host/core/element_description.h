// Element descriptions and states taken from a module's records, for a module whose records
// are in this process (the twin, and the 32-bit runner before it sends them on).
#pragma once

#include <cstdint>

#include "element_view.h"
#include "records.h"

namespace panelsim {

// A copy of the record; `element` must be a record of a known kind, whole (checked).
ElementDescription describe_element(const gauge::ElementHeader& element, int parent, int depth);

// The record kind a description copies: its number and its name.
std::uint32_t kind_of(const ElementKindDescription& kind);
const char* kind_name(const ElementKindDescription& kind);

// The parts of an element's state that live in its record: its flags, an icon's image, a
// string's text buffer (when the host has set one).
void read_record_state(const gauge::ElementHeader& element, ElementState& state);

}  // namespace panelsim
