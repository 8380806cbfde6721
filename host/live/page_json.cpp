/*
 * Forms the two JSON texts a page gets, the layout and the state, from the panel as it stands.
 * layout() has to come first: it gathers the tokens, names and failure codes that state() then
 * reports on, and these sets only grow. It also keeps the packed facts it was formed from, which
 * layout_changed() compares with fresh ones to tell whether forming it again is worthwhile.
 * Nothing here locks, so calls sharing a PageJson have to come one at a time.
 */
#include "live/page_json.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/failure_effects.h"
#include "core/gauge_facts.h"
#include "core/panel.h"
#include "draw/panel_layout.h"
#include "host_vocabulary.h"
#include "live/variable_controls.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json control_json(const VariableControl& c) {
  return {{"min", c.min},         {"max", c.max}, {"step", c.step}, {"per_unit", 1 / c.scale},
          {"unit", c.shown_unit}, {"mhz", c.mhz}};
}

// Plain JSON numbers: a value that is not finite is shown as null.
json number_json(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// Each gauge's registered click areas (an out-of-process one's as its last picture found them)
// in panel pixels, through its scale into its box; the first under a pixel is the one a press
// there reaches.
json spots_json(const Panel& panel, const std::vector<GaugePlace>& places) {
  json spots = json::array();
  for (const GaugeBindings& g : panel.bindings()) {
    // Areas are in the gauge's own pixels and need its place to be mapped; a gauge without one
    // adds no spots.
    const auto place =
        std::find_if(places.begin(), places.end(), [&](const GaugePlace& p) { return p.name == g.gauge; });
    if (place == places.end()) continue;
    for (const MouseAreaInfo& a : g.areas) {
      if (!a.registered || (a.event_mask & gauge::MouseClick) == 0) continue;
      const gauge::PixelBox& s = a.area;
      // Sizes are taken between the two mapped edges rather than scaled by themselves, so areas
      // that touch in the gauge also touch on the panel, however the mapping rounds.
      spots.push_back({{"gauge", g.gauge},
                       {"x", place->panel_x(s.x)},
                       {"y", place->panel_y(s.y)},
                       {"width", place->panel_x(s.x + s.width) - place->panel_x(s.x)},
                       {"height", place->panel_y(s.y + s.height) - place->panel_y(s.y)},
                       {"cursor", a.cursor},
                       {"repeat", (a.event_mask & gauge::MouseRepeat) != 0}});
    }
  }
  return spots;
}

// Copies the value's memory as it lies, so T has to be trivially copyable, and the result is fit
// only for comparing within this process.
template <typename T>
void append_bytes(std::string& to, const T& value) {
  to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Without the size, "ab" then "c" would pack the same as "a" then "bc".
void append_text(std::string& to, const std::string& text) {
  append_bytes(to, text.size());
  to += text;
}

}  // namespace

// The facts packed as bytes, each text after its size, so that two are equal only when the facts are.
std::string PageJson::running_facts(Panel& panel, const PanelLayout& places, int width, int height) {
  std::string facts;
  append_bytes(facts, width);
  append_bytes(facts, height);
  for (const GaugePlace& p : places.places(panel)) {
    append_text(facts, p.name);
    append_bytes(facts, p.box);
  }
  for (const auto& g : panel.gauges()) {
    append_text(facts, g->name());
    for (const MouseAreaInfo& a : g->module().mouse_areas()) {
      append_bytes(facts, a.number);
      append_bytes(facts, a.area);
      append_bytes(facts, a.cursor);
      append_bytes(facts, a.event_mask);
      append_bytes(facts, a.registered);
    }
    // Marks the end of the mouse areas, whose number is not packed, before the bound variables
    // begin.
    facts += '|';
    for (const BoundVariableInfo& b : g->module().bound_variables()) {
      append_bytes(facts, b.token);
      append_text(facts, b.name);
      append_bytes(facts, b.found);
    }
  }
  return facts;
}

// Before the first layout() formed_from_ is empty, while the facts hold at least the width and
// height, so this gives true.
bool PageJson::layout_changed(Panel& panel, const PanelLayout& places, int width, int height) const {
  return running_facts(panel, places, width, height) != formed_from_;
}

std::string PageJson::layout(Panel& panel, const PanelLayout& places, const std::vector<WatchedModule>& modules,
                             int width, int height, double rate) {
  formed_from_ = running_facts(panel, places, width, height);
  for (const GaugeFacts& g : facts_of(panel)) {
    for (const VariableRead& r : g.reads) {
      // A read with token 0 is told apart by its name and goes into names_ instead, so no read is
      // listed in both sets.
      if (r.token != 0) tokens_.insert(r.token);
      if (r.token == 0) names_.insert(r.name);
    }
    for (std::uint32_t code : g.failure_codes) {
      if (code != 0) failures_.insert(code);
    }
  }
  json j;
  j["width"] = width;
  j["height"] = height;
  j["rate"] = rate;
  j["gauges"] = json::array();
  const std::vector<GaugePlace> placed = places.places(panel);
  // Goes by the modules rather than the places, so a gauge off the panel is still sent, at its
  // configured x and y with size 0 and its error.
  for (const WatchedModule& m : modules) {
    const auto place =
        std::find_if(placed.begin(), placed.end(), [&](const GaugePlace& p) { return p.name == m.gauge.name; });
    const bool shown = place != placed.end();
    j["gauges"].push_back({{"name", m.gauge.name},
                           {"module", fs::path(m.gauge.path).filename().string()},
                           {"x", shown ? place->box.x : m.gauge.x},
                           {"y", shown ? place->box.y : m.gauge.y},
                           {"width", shown ? place->box.width : 0},
                           {"height", shown ? place->box.height : 0},
                           {"error", m.error}});
  }
  j["spots"] = spots_json(panel, placed);
  j["variables"] = json::array();
  for (std::uint32_t token : tokens_) {
    // A token the vocabulary lacks gives null here and is sent with an empty name and unit, so the
    // page still gets its entry.
    const gauge::HostVariable* v = gauge::find_host_variable(token);
    j["variables"].push_back({{"token", token},
                              {"name", v != nullptr ? v->name : ""},
                              {"meaning", v != nullptr ? v->meaning : "a variable this host has no name for"},
                              {"unit", v != nullptr ? v->unit : ""},
                              {"integer", gauge::is_integer_token(token)},
                              {"control", control_json(control_for_token(token))}});
  }
  j["named"] = json::array();
  for (const std::string& name : names_) {
    j["named"].push_back({{"name", name}, {"control", control_json(control_for_name(name))}});
  }
  j["failures"] = json::array();
  for (std::uint32_t code : failures_) {
    j["failures"].push_back({{"code", code}, {"meaning", failure_meaning(panel, code)}});
  }
  j["log_header"] = "update,gauge,element,event,value,detail";
  return j.dump();
}

// "asi: frozen: 6 needles, 10 moving images (#3-#18); nav1: ..." for the gauges on the panel.
std::string PageJson::failure_meaning(Panel& panel, std::uint32_t code) const {
  std::string text;
  // Only gauges now on the panel are asked, so a code remembered from one since removed falls back
  // to the sentence at the end.
  for (const auto& g : panel.gauges()) {
    const std::vector<ElementDescription>& elements = g->description().elements;
    for (const FailureEffect& e : failure_effects(elements)) {
      if (e.code == code) text += (text.empty() ? "" : "; ") + g->name() + ": " + describe_effect(e, elements);
    }
  }
  return text.empty() ? "no gauge on the panel reacts to it now" : text;
}

std::string PageJson::state(Panel& panel, const PanelRun& run) const {
  json j;
  j["update"] = panel.ticks();
  j["paused"] = run.paused;
  j["speed"] = run.speed;
  j["input"] = run.input;
  j["brightness"] = number_json(panel.brightness);
  json values = json::object();
  for (std::uint32_t token : tokens_) {
    // Integer tokens are read through their whole part, the others as floating point. Keys are
    // text because JSON allows nothing else, so token 12 is sent under "12".
    const double v =
        gauge::is_integer_token(token) ? panel.simulator().value_of(token).whole : panel.simulator().variable(token);
    values[std::to_string(token)] = number_json(v);
  }
  j["values"] = values;
  json named = json::object();
  for (const std::string& name : names_) {
    // A name the simulator does not hold gives null and is sent as 0, so each name in names_ has a
    // value.
    const std::int32_t* storage = panel.simulator().find_named(name);
    named[name] = storage != nullptr ? *storage : 0;
  }
  j["named"] = named;
  json active = json::array();
  for (std::uint32_t code : failures_) {
    if (panel.failure_active(code)) active.push_back(code);
  }
  j["failures"] = active;
  j["message"] = run.message;
  return j.dump();
}

}  // namespace panelsim
