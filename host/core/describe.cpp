#include "describe.h"

#include <cstdio>
#include <sstream>

#include "simulator.h"
#include "trace.h"

namespace panelsim {
namespace {

using namespace gauge;

std::string point(PixelPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string flag_names(std::uint32_t flags) {
  std::string names;
  const std::pair<std::uint32_t, const char*> known[] = {
      {DrawTransparent, "transparent"}, {DrawErase, "erase"}, {DrawBright, "bright"}, {DrawHidden, "hidden"}};
  for (const auto& [bit, name] : known) {
    if ((flags & bit) != 0) names += names.empty() ? name : std::string("+") + name;
  }
  return format_hex(flags) + (names.empty() ? "" : " (" + names + ")");
}

std::string variable(const ModuleVariable& v) {
  if (v.token == 0) return "none";
  return std::to_string(v.token) + (is_integer_token(v.token) ? " (integer)" : "");
}

std::string failures(const FailureRecord* f) {
  if (f == nullptr) return "";
  std::string text;
  for (; f->failure != 0 || f->reaction != 0 || f->zero != 0; ++f) {
    text += (text.empty() ? "" : ", ") + std::to_string(f->failure) + "->" + std::to_string(f->reaction);
  }
  return "failures " + text;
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
  return "other";
}

void element_line(std::ostringstream& out, const GaugeInstance& g, int index) {
  const ElementInfo& info = g.layout().elements[static_cast<std::size_t>(index)];
  const ElementHeader& e = *info.element;
  out << "  #" << index << std::string(static_cast<std::size_t>(info.depth) * 2, ' ') << " " << kind_name(e.kind)
      << ": bitmap " << e.bitmap_id << ", at " << point(e.position) << ", flags " << flag_names(e.draw_flags);
  if (info.parent >= 0) out << ", parent #" << info.parent;
  out << "\n      ";
  switch (e.kind) {
    case KindStaticImage:
      out << "static";
      break;
    case KindNeedle: {
      const auto& n = reinterpret_cast<const NeedleElement&>(e);
      out << "source " << variable(n.source) << ", pivot " << point(e.pivot) << ", tip " << point(n.tip)
          << ", turn_limit " << n.turn_limit << ", scale " << n.scale_count << " points "
          << format_real(n.scale[0].value) << " to " << format_real(n.scale[n.scale_count - 1].value)
          << (n.value_routine != nullptr ? ", value routine" : ", no value routine");
      break;
    }
    case KindString: {
      const auto& s = reinterpret_cast<const StringElement&>(e);
      out << "source " << variable(s.sources[0]) << ", box " << s.box_size.x << "x" << s.box_size.y << ", font \""
          << s.font_name << "\" weight " << s.font_weight << ", format " << format_hex(s.text_format) << ", max_chars "
          << s.max_chars << ", colours " << format_hex(s.text_colour) << "/" << format_hex(s.back_colour)
          << (s.text_routine != nullptr ? ", text routine" : ", no text routine");
      break;
    }
    case KindIcon: {
      const auto& icon = reinterpret_cast<const IconElement&>(e);
      out << "source " << variable(icon.source) << ", " << icon.image_count << " image(s): bitmaps " << e.bitmap_id;
      if (icon.image_count > 1)
        out << " to " << e.bitmap_id + ImageStep * (icon.image_count - 1) << " in steps of " << ImageStep;
      break;
    }
    case KindMovingImage: {
      const auto& m = reinterpret_cast<const MovingImageElement&>(e);
      out << "y source " << variable(m.y_source) << ", y " << format_real(m.y_min) << " to " << format_real(m.y_max)
          << ", strip " << e.bitmap_id << ", mask " << e.bitmap_id + ImageStep
          << (m.y_value_routine != nullptr ? ", y value routine" : ", no y value routine");
      if (m.x_source.token != 0 || m.x_value_routine != nullptr) out << ", x source " << variable(m.x_source);
      break;
    }
  }
  const std::string f = failures(e.failures);
  if (!f.empty()) out << ", " << f;
  out << "\n";
}

}  // namespace

std::string describe_gauge(const GaugeInstance& g) {
  std::ostringstream out;
  const GaugeHeader& h = g.header();
  out << "module " << g.module().path() << "\n";
  out << "gauge \"" << h.name << "\", version " << format_hex(h.version) << ", default_size " << h.default_size << ", "
      << g.width() << "x" << g.height() << " pixels\n";
  out << "elements, in drawing order:\n";
  for (int i = 0; i < static_cast<int>(g.element_count()); ++i) element_line(out, g, i);
  out << "variables bound by the gauge:\n";
  if (g.bound_variables.empty()) out << "  none\n";
  for (const BoundVariable& b : g.bound_variables) {
    if (!b.name.empty()) {
      out << "  named \"" << b.name << "\"" << (b.found ? "" : " (no such panel variable)") << "\n";
    } else {
      out << "  token " << b.token << (is_integer_token(b.token) ? " (integer)" : "") << "\n";
    }
  }
  out << "mouse areas:\n";
  if (g.mouse_lists.empty()) out << "  none\n";
  for (const MouseList& list : g.mouse_lists) {
    for (int i = 0; i < list.count; ++i) {
      const MouseRect& r = list.entries[i];
      if (r.entry_kind != MouseArea) continue;
      out << "  area " << i + 1 << ": " << r.area.x << "," << r.area.y << " " << r.area.width << "x" << r.area.height
          << ", cursor " << cursor_name(r.cursor) << ", "
          << ((r.event_mask & MouseRepeat) != 0  ? "click+repeat"
              : (r.event_mask & MouseClick) != 0 ? "click"
                                                 : "none")
          << (list.registered ? "" : " (not registered)") << "\n";
    }
  }
  return out.str();
}

}  // namespace panelsim
