// What a started gauge reads and offers, as the checks of a plan, the trace and `panelsim info`
// need it: its elements' kinds and bitmaps, the variables it reads (its elements' sources and
// the records it bound itself), the failure codes its elements list, and its picture's place
// and size on the panel.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/element_view.h"
#include "core/module_interface.h"

namespace panelsim {

class Panel;
class Trace;

struct VariableRead {
  std::uint32_t token = 0;  // 0 for a panel variable read by name
  std::string name;         // the panel variable's name
  std::string where;        // "element #1 source", "bound", or both
};

struct ElementFact {
  std::string kind;  // "needle", "moving image", ...
  std::int32_t bitmap_id = 0;
};

struct GaugeFacts {
  std::string name;  // the gauge's name on the panel
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<ElementFact> elements;  // drawing order
  std::vector<VariableRead> reads;    // tokens in increasing order, then names
  std::set<std::uint32_t> failure_codes;
};

// Of every gauge of a started panel (so that they have bound their variables), in panel order.
std::vector<GaugeFacts> facts_of(Panel& panel);

// Every variable a started gauge reads.
std::vector<VariableRead> variables_read(const GaugeModule& module);

// The trace's "element" rows at update 0: every gauge's elements by kind and bitmap. Written
// by whatever starts a panel, so that every trace of a run names its elements alike.
void trace_elements(const std::vector<GaugeFacts>& gauges, Trace& trace);

// "61 (airspeed: indicated airspeed, kt)" or "panel variable Light".
std::string describe_read(const VariableRead& read);

// A module asked for a gauge it does not hold: "holds gauge a, not X" from a module of one
// gauge, "holds no gauge X (its gauges: a, b)" from one of several.
std::string gauge_not_held(const std::string& wanted, const std::vector<std::string>& held);
// What to write instead: "write a" for a module of one gauge, "write one of them" for one of several.
std::string held_gauge_hint(const std::vector<std::string>& held);

}  // namespace panelsim
