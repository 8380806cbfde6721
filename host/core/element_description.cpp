/*
 * Turns a module's element records into native values: describe_element copies a whole record,
 * while read_text_state and read_record_state refresh only the parts that change. Records are
 * reached as typed pointers through element_record, and kind_of and kind_name go the other way,
 * from a description to its kind through the Record alias.
 */
#include "core/element_description.h"

#include <cstring>

#include "core/element_kinds.h"

namespace panelsim {

using namespace gauge;

ElementDescription describe_element(const ElementHeader& e, int parent, int depth, int failures) {
  ElementDescription d;
  d.parent = parent;
  d.depth = depth;
  d.bitmap_id = e.bitmap_id;
  d.position = e.position;
  d.pivot = e.pivot;
  d.draw_flags = e.draw_flags;
  // A null list gives no entries whatever the count; otherwise the count alone ends the loop, as
  // the end record is not looked for here.
  for (int i = 0; e.failures != nullptr && i < failures; ++i)
    d.failures.push_back({e.failures[i].failure, e.failures[i].reaction});
  d.kind = std::visit(
      Overloaded{
          [](const StaticImageElement*) -> ElementKindDescription { return StaticImageDescription{}; },
          [](const NeedleElement* n) -> ElementKindDescription {
            return NeedleDescription{n->source.token, n->value_routine != nullptr, n->tip, n->turn_limit,
                                     std::vector<ScalePoint>(n->scale, n->scale + n->scale_count)};
          },
          [](const StringElement* s) -> ElementKindDescription {
            // The font name may fill its array with no terminator, so the length is bounded by the
            // array's size.
            return StringDescription{
                s->sources[0].token, s->text_routine != nullptr,
                s->box_size,         std::string(s->font_name, strnlen(s->font_name, sizeof s->font_name)),
                s->font_weight,      s->font_charset,
                s->text_colour,      s->back_colour,
                s->highlight_colour, s->text_format,
                s->max_chars};
          },
          [](const IconElement* icon) -> ElementKindDescription {
            return IconDescription{icon->source.token, icon->image_count};
          },
          [](const MovingImageElement* m) -> ElementKindDescription {
            return MovingImageDescription{m->x_source.token, m->x_value_routine != nullptr, m->x_min, m->x_max,
                                          m->y_source.token, m->y_value_routine != nullptr, m->y_min, m->y_max};
          },
      },
      *element_record(e));
  return d;
}

namespace {

// decltype(k) in the visitors below is a const reference, which has no nested Record to name;
// decay strips it to the plain description type.
template <typename Description>
using KindOf = ElementKind<typename std::decay_t<Description>::Record>;

}  // namespace

std::uint32_t kind_of(const ElementKindDescription& kind) {
  return std::visit([](const auto& k) { return KindOf<decltype(k)>::id; }, kind);
}

const char* kind_name(const ElementKindDescription& kind) {
  return std::visit([](const auto& k) { return KindOf<decltype(k)>::name; }, kind);
}

// A buffer filled to max_chars without a terminator is read no further than that. With no buffer
// the text is cleared, so a reused state does not keep its old string.
void read_text_state(const StringElement& s, ElementState& state) {
  if (s.text != nullptr && s.max_chars > 0) {
    state.text.assign(s.text, strnlen(s.text, static_cast<std::size_t>(s.max_chars)));
  } else {
    state.text.clear();
  }
}

// Not a recursion: the argument is a variant, which selects the header's template overload.
void read_record_state(const ElementHeader& e, ElementState& state) { read_record_state(*element_record(e), state); }

}  // namespace panelsim
