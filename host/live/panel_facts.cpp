#include "panel_facts.h"

namespace panelsim {
namespace {

using namespace gauge;

void add_token(ReadVariables& read, const ModuleVariable& v) {
  if (v.token != 0) read.tokens.insert(v.token);
}

}  // namespace

ReadVariables read_variables(const Panel& panel) {
  ReadVariables read;
  for (const auto& g : panel.gauges()) {
    for (const ElementInfo& info : g->layout().elements) {
      ElementHeader* e = info.element;
      switch (e->kind) {
        case KindNeedle:
          add_token(read, reinterpret_cast<NeedleElement*>(e)->source);
          break;
        case KindIcon:
          add_token(read, reinterpret_cast<IconElement*>(e)->source);
          break;
        case KindString:
          for (const ModuleVariable& v : reinterpret_cast<StringElement*>(e)->sources) add_token(read, v);
          break;
        case KindMovingImage:
          add_token(read, reinterpret_cast<MovingImageElement*>(e)->x_source);
          add_token(read, reinterpret_cast<MovingImageElement*>(e)->y_source);
          break;
        default:
          break;
      }
    }
    for (const BoundVariable& b : g->bound_variables) {
      if (!b.name.empty()) {
        read.names.insert(b.name);
      } else if (b.token != 0) {
        read.tokens.insert(b.token);
      }
    }
  }
  return read;
}

std::set<std::uint32_t> failure_codes(const Panel& panel) {
  std::set<std::uint32_t> codes;
  for (const auto& g : panel.gauges()) {
    for (const ElementInfo& info : g->layout().elements) {
      for (const FailureRecord* f = info.element->failures; f != nullptr && (f->failure != 0 || f->reaction != 0);
           ++f) {
        if (f->failure != 0) codes.insert(f->failure);
      }
    }
  }
  return codes;
}

std::vector<MouseSpot> mouse_spots(const Panel& panel) {
  std::vector<MouseSpot> spots;
  for (const auto& g : panel.gauges()) {
    for (const MouseList& list : g->mouse_lists) {
      if (!list.registered) continue;
      for (const MouseRect* e = list.entries; e->entry_kind != MouseListEnd; ++e) {
        if (e->entry_kind != MouseArea || (e->event_mask & MouseClick) == 0) continue;
        spots.push_back({g->name(), g->at().x + e->area.x, g->at().y + e->area.y, e->area.width, e->area.height,
                         e->cursor, (e->event_mask & MouseRepeat) != 0});
      }
    }
  }
  return spots;
}

}  // namespace panelsim
