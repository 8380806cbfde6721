// What the core hands the drawing code for one gauge: its elements in drawing order, each as a
// description (a native copy of the element's record, taken once the module is checked) and a
// state (what the host keeps and the gauge changes from update to update).
//
// Plain values with no pointers into a module, so a module running in another process (the
// 32-bit runner) can send them as readily as the in-process twin builds them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "records.h"

namespace panelsim {

// Each description names the record it is a copy of (`Record`).
struct StaticImageDescription {
  using Record = gauge::StaticImageElement;
};

struct NeedleDescription {
  using Record = gauge::NeedleElement;
  std::uint32_t source_token = 0;
  bool value_routine = false;
  gauge::PixelPoint tip{};
  std::int32_t turn_limit = 0;
  std::vector<gauge::ScalePoint> scale;  // scale_count points, increasing values
};

struct StringDescription {
  using Record = gauge::StringElement;
  std::uint32_t source_token = 0;  // the first of `sources`
  bool text_routine = false;
  gauge::PixelPoint box_size{};
  std::string font_name;
  std::int32_t font_weight = 0;
  std::uint32_t font_charset = 0;
  std::uint32_t text_colour = 0;
  std::uint32_t back_colour = 0;
  std::uint32_t highlight_colour = 0;
  std::uint32_t text_format = 0;
  std::int32_t max_chars = 0;
};

struct IconDescription {
  using Record = gauge::IconElement;
  std::uint32_t source_token = 0;
  std::int32_t image_count = 1;  // images bitmap_id, bitmap_id + ImageStep, ...
};

struct MovingImageDescription {
  using Record = gauge::MovingImageElement;
  std::uint32_t x_source_token = 0;
  bool x_value_routine = false;
  double x_min = 0, x_max = 0;
  std::uint32_t y_source_token = 0;
  bool y_value_routine = false;
  double y_min = 0, y_max = 0;
};

// One alternative per element kind: std::visit over it fails to compile when a kind is missed.
using ElementKindDescription =
    std::variant<StaticImageDescription, NeedleDescription, StringDescription, IconDescription, MovingImageDescription>;

struct FailureReaction {
  std::uint32_t failure = 0;
  std::uint32_t reaction = 0;  // ReactionBlank, ReactionFreeze, or a code the host ignores
};

struct ElementDescription {
  int parent = -1;  // index in drawing order; -1 for the root
  int depth = 0;
  std::int32_t bitmap_id = -1;
  gauge::PixelPoint position{};
  gauge::PixelPoint pivot{};
  std::uint32_t draw_flags = 0;  // as the record held them when it was described
  std::vector<FailureReaction> failures;
  ElementKindDescription kind;
};

// What changes from update to update.
struct ElementState {
  std::uint32_t draw_flags = 0;  // as the gauge left them (it shows and hides with DrawHidden)
  bool blanked = false;          // an active failure with ReactionBlank
  double needle_degrees = 0;     // needle: direction, degrees clockwise from straight up
  double moving_x = 0;           // moving image: driving values
  double moving_y = 0;           //
  std::int32_t icon_image = 0;   // icon: the source's value, the image shown (clamped when drawn)
  std::string text;              // string: the text buffer, at most max_chars characters

  bool visible() const { return (draw_flags & gauge::DrawHidden) == 0 && !blanked; }
  bool operator==(const ElementState&) const = default;
};

// The module's bitmap resources by identifier, as Windows stores them (BITMAPINFOHEADER,
// palette, pixels); empty when the module has none under that identifier.
using BitmapSource = std::function<std::span<const std::uint8_t>(std::int32_t id)>;

// One gauge, ready to draw: elements[i] is drawn with states[i], root (index 0) first, an
// element before its children.
struct GaugeFrame {
  std::span<const ElementDescription> elements;
  std::span<const ElementState> states;
  BitmapSource bitmap;
  double brightness = 1.0;  // panel night dimming; elements without DrawBright are multiplied by it
};

}  // namespace panelsim
