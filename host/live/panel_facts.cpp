/*
 * Gathers facts about a running panel by walking the views and bindings it reports at the time of
 * the call, keeping nothing between calls. Variables and failure codes go into sets, so gauges
 * that share one give a single sorted entry. Mouse areas stay a list instead, because their order
 * decides which one a press reaches.
 */
#include "live/panel_facts.h"

#include "core/element_kinds.h"

namespace panelsim {
namespace {

using namespace gauge;

// Token 0 is dropped, so an element with no source adds nothing to the set.
void add_token(ReadVariables& read, std::uint32_t token) {
  if (token != 0) read.tokens.insert(token);
}

}  // namespace

ReadVariables read_variables(Panel& panel) {
  ReadVariables read;
  // Every gauge's elements and bindings, those run out of process too.
  for (const GaugeView& view : panel.views()) {
    for (const ElementDescription& e : view.frame.elements) {
      std::visit(Overloaded{
                     [](const StaticImageDescription&) {},
                     [&](const NeedleDescription& n) { add_token(read, n.source_token); },
                     [&](const StringDescription& s) { add_token(read, s.source_token); },
                     [&](const IconDescription& icon) { add_token(read, icon.source_token); },
                     [&](const MovingImageDescription& m) {
                       add_token(read, m.x_source_token);
                       add_token(read, m.y_source_token);
                     },
                 },
                 e.kind);
    }
  }
  // A bound variable that has a name is listed by name alone; its token counts only when the name
  // is empty.
  for (const GaugeBindings& g : panel.bindings()) {
    for (const BoundVariableInfo& b : g.bound) {
      if (!b.name.empty()) {
        read.names.insert(b.name);
      } else {
        add_token(read, b.token);
      }
    }
  }
  return read;
}

std::set<std::uint32_t> failure_codes(Panel& panel) {
  std::set<std::uint32_t> codes;
  for (const GaugeView& view : panel.views()) {
    for (const ElementDescription& e : view.frame.elements) {
      for (const FailureReaction& f : e.failures) {
        if (f.failure != 0) codes.insert(f.failure);
      }
    }
  }
  return codes;
}

std::vector<MouseSpot> mouse_spots(const Panel& panel) {
  std::vector<MouseSpot> spots;
  for (const GaugeBindings& g : panel.bindings()) {
    for (const MouseAreaInfo& a : g.areas) {
      // An area that repeats but lacks the click bit is left out as well.
      if (!a.registered || (a.event_mask & MouseClick) == 0) continue;
      spots.push_back(
          {g.gauge, a.area.x, a.area.y, a.area.width, a.area.height, a.cursor, (a.event_mask & MouseRepeat) != 0});
    }
  }
  return spots;
}

}  // namespace panelsim
