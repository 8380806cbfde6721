/*
 * Builds the text report on a gauge module by loading and starting its gauges, not by reading the
 * file alone. Each gauge gets a panel of its own, is described while started, and is then stopped;
 * the first one loaded supplies the names of the others. The report for one gauge combines its
 * static description with what is asked of the module itself, such as its mouse areas. Small
 * helpers return text fragments, and an empty fragment tells the caller to leave out its separator
 * too.
 */
#include "core/describe.h"

#include <cstdio>
#include <sstream>

#include "core/element_description.h"
#include "core/element_kinds.h"
#include "core/excerpt.h"
#include "core/failure_effects.h"
#include "core/gauge_facts.h"
#include "core/panel.h"
#include "core/simulator.h"
#include "core/trace.h"
#include "core/variable_names.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

using namespace gauge;

std::string point(PixelPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The hex value is printed in every case, so bits without a name here still show. Transparent and
// bright together add " (transparent+bright)"; with no known bit there are no brackets.
std::string flag_names(std::uint32_t flags) {
  std::string names;
  const std::pair<std::uint32_t, const char*> known[] = {
      {DrawTransparent, "transparent"}, {DrawErase, "erase"}, {DrawBright, "bright"}, {DrawHidden, "hidden"}};
  for (const auto& [bit, name] : known) {
    if ((flags & bit) != 0) names += names.empty() ? name : std::string("+") + name;
  }
  return format_hex(flags) + (names.empty() ? "" : " (" + names + ")");
}

// Token 0 stands for no source variable, so it must not be printed as a number.
std::string variable(std::uint32_t token) {
  if (token == 0) return "none";
  return std::to_string(token) + (is_integer_token(token) ? " (integer)" : "");
}

// Gives text such as "failures 3->1, 7->2", failure first and reaction second. An empty list gives
// an empty string, which element_line tests before adding its comma.
std::string failures(const std::vector<FailureReaction>& list) {
  std::string text;
  for (const FailureReaction& f : list) {
    text += (text.empty() ? "" : ", ") + std::to_string(f.failure) + "->" + std::to_string(f.reaction);
  }
  return text.empty() ? "" : "failures " + text;
}

const char* cursor_name(std::int32_t cursor) {
  switch (cursor) {
    case CursorNone:
      return "none";
    case CursorIncrease:
      return "increase";
    case CursorDecrease:
      return "decrease";
    case CursorPress:
      return "press";
  }
  // A cursor value outside the known ones is still reported, not refused.
  return "other";
}

// Writes two lines for one element: what all kinds share, then what its own kind adds. Each level
// of depth indents the kind name by two more spaces, so the tree shows although the elements are
// listed in drawing order. A negative parent means none and is left out.
void element_line(std::ostringstream& out, const ElementDescription& e, int index) {
  out << "  #" << index << std::string(static_cast<std::size_t>(e.depth) * 2, ' ') << " " << kind_name(e.kind)
      << ": bitmap " << e.bitmap_id << ", at " << point(e.position) << ", flags " << flag_names(e.draw_flags);
  if (e.parent >= 0) out << ", parent #" << e.parent;
  out << "\n      ";
  // One lambda for each kind and no catch-all, so a kind added to the variant without a lambda
  // here should fail to compile. Shared fields such as the pivot and bitmap come from `e`, the
  // rest from the kind's own description.
  std::visit(Overloaded{
                 [&](const StaticImageDescription&) { out << "static"; },
                 [&](const NeedleDescription& n) {
                   // Only the two ends of the scale are shown; front() and back() need it to hold
                   // at least one point.
                   out << "source " << variable(n.source_token) << ", pivot " << point(e.pivot) << ", tip "
                       << point(n.tip) << ", turn_limit " << n.turn_limit << ", scale " << n.scale.size() << " points "
                       << format_real(n.scale.front().value) << " to " << format_real(n.scale.back().value)
                       << (n.value_routine ? ", value routine" : ", no value routine");
                 },
                 [&](const StringDescription& s) {
                   out << "source " << variable(s.source_token) << ", box " << s.box_size.x << "x" << s.box_size.y
                       << ", font \"" << excerpt(s.font_name, LineShown) << "\" weight " << s.font_weight << ", format "
                       << format_hex(s.text_format) << ", max_chars " << s.max_chars << ", colours "
                       << format_hex(s.text_colour) << "/" << format_hex(s.back_colour)
                       << (s.text_routine ? ", text routine" : ", no text routine");
                 },
                 [&](const IconDescription& icon) {
                   out << "source " << variable(icon.source_token) << ", " << icon.image_count << " image(s): bitmaps "
                       << e.bitmap_id;
                   // The images are numbered ImageStep apart, so the last of four is three steps
                   // after the first. A single image gets no range.
                   if (icon.image_count > 1) {
                     out << " to " << e.bitmap_id + ImageStep * (icon.image_count - 1) << " in steps of " << ImageStep;
                   }
                 },
                 [&](const MovingImageDescription& m) {
                   // The mask has no field of its own: it is the bitmap one ImageStep after the
                   // strip.
                   out << "y source " << variable(m.y_source_token) << ", y " << format_real(m.y_min) << " to "
                       << format_real(m.y_max) << ", strip " << e.bitmap_id << ", mask " << e.bitmap_id + ImageStep
                       << (m.y_value_routine ? ", y value routine" : ", no y value routine");
                   // A routine can supply x without a source variable; the line then reads "x
                   // source none".
                   if (m.x_source_token != 0 || m.x_value_routine) out << ", x source " << variable(m.x_source_token);
                 },
             },
             e.kind);
  const std::string f = failures(e.failures);
  if (!f.empty()) out << ", " << f;
  out << "\n";
}

}  // namespace

std::string describe_gauge(const GaugeModule& module) {
  std::ostringstream out;
  const GaugeDescription& g = module.description();
  out << "module " << g.path << "\n";
  out << "gauge \"" << excerpt(g.name, LineShown) << "\", version " << format_hex(g.version) << ", default_size "
      << g.default_size << ", " << g.width << "x" << g.height << " pixels\n";
  out << "elements, in drawing order:\n";
  // The index printed here is the element's place in the list, so the order must stay that of the
  // description.
  for (int i = 0; i < static_cast<int>(g.elements.size()); ++i) {
    element_line(out, g.elements[static_cast<std::size_t>(i)], i);
  }
  out << "variables the gauge reads (its elements' sources and the records it bound):\n";
  const std::vector<VariableRead> reads = variables_read(module);
  if (reads.empty()) out << "  none\n";
  // A read without a token is known only by its name, which is quoted to set it apart from a
  // described token.
  for (const VariableRead& r : reads) {
    out << "  " << (r.token != 0 ? describe_token(r.token) : "named \"" + excerpt(r.name, LineShown) + "\"") << ": "
        << r.where << "\n";
  }
  out << "failures its elements list, and what they do while one is active:\n";
  const std::vector<FailureEffect> effects = failure_effects(g.elements);
  if (effects.empty()) out << "  none\n";
  for (const FailureEffect& e : effects) out << "  code " << e.code << ": " << describe_effect(e, g.elements) << "\n";
  out << "mouse areas:\n";
  const std::vector<MouseAreaInfo> areas = module.mouse_areas();
  if (areas.empty()) out << "  none\n";
  for (const MouseAreaInfo& r : areas) {
    out << "  area " << r.number << ": " << r.area.x << "," << r.area.y << " " << r.area.width << "x" << r.area.height
        << ", cursor " << cursor_name(r.cursor) << ", "
        << ((r.event_mask & MouseRepeat) != 0  ? "click+repeat"
            : (r.event_mask & MouseClick) != 0 ? "click"
                                               : "none")
        << (r.registered ? "" : " (not registered)") << "\n";
  }
  return out.str();
}

// The text is returned only after the last gauge, so an exception from any of them loses the whole
// report.
std::string describe_module(const std::string& path) {
  std::string text;
  std::vector<std::string> gauges = {""};  // the first, until the module says what it holds
  // The size is read again on each pass because the first pass replaces the list. For a module
  // listing A and B, pass 0 loads by the empty name, the list becomes {A, B}, and pass 1 loads B.
  // If the module lists nothing, the loop ends after the first gauge.
  for (std::size_t i = 0; i < gauges.size(); ++i) {
    // The panel is built on the trace, so the trace is declared first and destroyed last. Both are
    // new for each gauge, which keeps one gauge's state out of the next one's description.
    Trace trace;
    Panel panel(trace);
    PanelGauge& gauge = panel.add_gauge("gauge", path, {0, 0}, gauges[i]);
    if (i == 0) {
      gauges = gauge.description().module_gauges;
      if (gauges.size() > 1) {
        text += "module " + path + " holds " + std::to_string(gauges.size()) + " gauges:";
        for (const std::string& name : gauges) text += " " + excerpt(name, LineShown);
        text += "\n";
      }
    }
    panel.start();
    // Must stay between start and stop, so that the report shows the module as it stands once
    // started.
    text += describe_gauge(gauge.module());
    panel.stop();
  }
  return text;
}

}  // namespace panelsim
