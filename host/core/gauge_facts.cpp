/*
 * Gathers what gauges read and list into plain values, and words them for messages and the trace.
 * For each gauge of a panel, facts_of takes kinds, bitmaps and failure codes from the element
 * descriptions, and its reads from variables_read, which merges the elements' sources with the
 * variables the module bound. trace_elements turns the gathered facts into rows.
 */
#include "core/gauge_facts.h"

#include <map>
#include <type_traits>

#include "core/element_description.h"
#include "core/excerpt.h"
#include "core/panel.h"
#include "core/trace.h"
#include "core/variable_names.h"

namespace panelsim {
namespace {

// Collects reads keyed by token or by name, so a variable read in several places gives one entry
// whose `where` joins them, as in "element #1 source, bound". The ordered maps give list() its
// sorted result.
class Reads {
 public:
  void token(std::uint32_t token, const std::string& where) {
    // Token 0 is dropped, since in a VariableRead it marks a variable read by name.
    if (token != 0) add(tokens_[token], where);
  }
  void name(const std::string& name, const std::string& where) { add(names_[name], where); }

  std::vector<VariableRead> list() const {
    std::vector<VariableRead> reads;
    for (const auto& [token, where] : tokens_) reads.push_back({token, "", where});
    for (const auto& [name, where] : names_) reads.push_back({0, name, where});
    return reads;
  }

 private:
  static void add(std::string& to, const std::string& where) {
    // A place already in the text is not added again, so a token bound twice still says "bound"
    // once.
    if (to.find(where) == std::string::npos) to += (to.empty() ? "" : ", ") + where;
  }
  std::map<std::uint32_t, std::string> tokens_;
  std::map<std::string, std::string> names_;
};

void element_sources(std::span<const ElementDescription> elements, Reads& reads) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const std::string element = "element #" + std::to_string(i);
    std::visit(
        [&](const auto& k) {
          using Kind = std::decay_t<decltype(k)>;
          // Decided at compile time because the descriptions differ in their members: a moving
          // image has one token for each axis, and a static image has none, so the general branch
          // would not compile for it.
          if constexpr (std::is_same_v<Kind, MovingImageDescription>) {
            reads.token(k.x_source_token, element + " x source");
            reads.token(k.y_source_token, element + " y source");
          } else if constexpr (!std::is_same_v<Kind, StaticImageDescription>) {
            reads.token(k.source_token, element + " source");
          }
        },
        elements[i].kind);
  }
}

GaugeFacts facts_of(const std::string& name, gauge::PixelPoint at, int width, int height,
                    std::span<const ElementDescription> elements) {
  // The reads stay empty here; the overload that takes a panel fills them in afterwards.
  GaugeFacts facts{name, at.x, at.y, width, height, {}, {}, {}};
  for (const ElementDescription& e : elements) {
    facts.elements.push_back({kind_name(e.kind), e.bitmap_id});
    for (const FailureReaction& f : e.failures) facts.failure_codes.insert(f.failure);
  }
  return facts;
}

}  // namespace

std::vector<VariableRead> variables_read(const GaugeModule& module) {
  Reads reads;
  element_sources(module.description().elements, reads);
  for (const BoundVariableInfo& b : module.bound_variables()) {
    if (b.name.empty()) {
      reads.token(b.token, "bound");
    } else {
      reads.name(b.name, b.found ? "bound by name" : "bound by name, no such panel variable");
    }
  }
  return reads.list();
}

std::vector<GaugeFacts> facts_of(Panel& panel) {
  std::vector<GaugeFacts> facts;
  for (const auto& g : panel.gauges()) {
    facts.push_back(facts_of(g->name(), g->at(), g->width(), g->height(), g->description().elements));
    facts.back().reads = variables_read(g->module());
  }
  return facts;
}

void trace_elements(const std::vector<GaugeFacts>& gauges, Trace& trace) {
  for (const GaugeFacts& g : gauges) {
    for (std::size_t i = 0; i < g.elements.size(); ++i) {
      // Numbers restart at 0 for each gauge and match the "element #" numbers in its reads.
      trace.add({0, g.name, static_cast<int>(i), "element", g.elements[i].kind,
                 "bitmap " + std::to_string(g.elements[i].bitmap_id)});
    }
  }
}

std::string describe_read(const VariableRead& read) {
  return read.token != 0 ? describe_token(read.token) : "panel variable " + read.name;
}

std::string gauge_not_held(const std::string& wanted, const std::vector<std::string>& held) {
  if (held.size() == 1)
    return "holds gauge " + excerpt(held.front(), LineShown) + ", not " + excerpt(wanted, LineShown);
  std::string names;
  // Each name is shortened separately, so a long one does not push the others out of the message.
  for (const std::string& name : held) names += (names.empty() ? "" : ", ") + excerpt(name, LineShown);
  return "holds no gauge " + excerpt(wanted, LineShown) + " (its gauges: " + names + ")";
}

std::string held_gauge_hint(const std::vector<std::string>& held) {
  // Tests for a single gauge just as gauge_not_held does, so the two texts agree when used
  // together.
  return held.size() == 1 ? "write " + excerpt(held.front(), LineShown) : "write one of them";
}

}  // namespace panelsim
