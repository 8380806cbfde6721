// One builder per record kind, so a gauge's records read as a table: one aligned call per
// element, in drawing order. Each fills the fields the gauge chooses and stores zero in every
// other word (host areas included), as the host expects. Every element belongs to the module's
// `gauge_header`.
//
// The arguments run in one order for every kind: bitmap, position, draw flags, the kind's own
// fields, then the failure list and the children (both may be null).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "gauge_module.h"

namespace gauge {

// A variable record for a host variable token; 0 is no variable (the routine works from the
// gauge's own state, and the host still calls it at every update).
constexpr ModuleVariable variable(std::uint32_t token) { return {token, nullptr, 0, {}, {}}; }

constexpr ElementHeader element_head(std::uint32_t kind, std::int32_t bitmap_id, PixelPoint position, PixelPoint pivot,
                                     std::uint32_t draw_flags, FailureRecord* failures, ElementHeader** children) {
  return {kind, bitmap_id, position, {0, 0}, pivot, &gauge_header, nullptr, children, failures, draw_flags, 0, 0};
}

// A bitmap drawn at `position` (its top-left corner); the root element is one.
constexpr StaticImageElement static_image(std::int32_t bitmap_id, PixelPoint position, std::uint32_t draw_flags,
                                          ElementHeader** children) {
  return {element_head(KindStaticImage, bitmap_id, position, {0, 0}, draw_flags, nullptr, children), nullptr, {}};
}

// A needle: its bitmap's `pivot` (in the bitmap's own pixels) lands on `position` of the
// background, and the bitmap turns so that its axis, from `pivot` to `tip` (x = bitmap width - 1,
// y = the pivot's row), points at the scale point of the value the routine returns.
// `turn_limit` is the largest turn in degrees the host makes in one update.
constexpr NeedleElement needle(std::int32_t bitmap_id, PixelPoint position, std::uint32_t draw_flags, PixelPoint pivot,
                               PixelPoint tip, ScalePoint* scale, std::int32_t scale_count, std::int32_t turn_limit,
                               std::uint32_t token, ValueRoutine routine, FailureRecord* failures,
                               ElementHeader** children) {
  return {element_head(KindNeedle, bitmap_id, position, pivot, draw_flags, failures, children),
          variable(token),
          routine,
          {},
          tip,
          scale,
          scale_count,
          turn_limit,
          {}};
}
template <std::size_t N>
constexpr NeedleElement needle(std::int32_t bitmap_id, PixelPoint position, std::uint32_t draw_flags, PixelPoint pivot,
                               PixelPoint tip, ScalePoint (&scale)[N], std::int32_t turn_limit, std::uint32_t token,
                               ValueRoutine routine, FailureRecord* failures, ElementHeader** children) {
  return needle(bitmap_id, position, draw_flags, pivot, tip, scale, static_cast<std::int32_t>(N), turn_limit, token,
                routine, failures, children);
}
template <std::size_t N>
constexpr NeedleElement needle(std::int32_t bitmap_id, PixelPoint position, std::uint32_t draw_flags, PixelPoint pivot,
                               PixelPoint tip, std::array<ScalePoint, N>& scale, std::int32_t turn_limit,
                               std::uint32_t token, ValueRoutine routine, FailureRecord* failures,
                               ElementHeader** children) {
  return needle(bitmap_id, position, draw_flags, pivot, tip, scale.data(), static_cast<std::int32_t>(N), turn_limit,
                token, routine, failures, children);
}

// One of `image_count` bitmaps (bitmap_id, bitmap_id + 3, ...), chosen by the value of `token`'s
// variable; with one image and token 0 it is a bitmap the gauge shows and hides.
constexpr IconElement icon(std::int32_t bitmap_id, PixelPoint position, std::uint32_t draw_flags, std::uint32_t token,
                           std::int32_t image_count, FailureRecord* failures, ElementHeader** children) {
  return {element_head(KindIcon, bitmap_id, position, {0, 0}, draw_flags, failures, children),
          variable(token),
          {},
          image_count,
          {}};
}

// A rolling digit drum: the strip `strip_id` seen through the mask `strip_id` + 3 at `position`,
// moved vertically by the routine's value from 0 to `travel` (10 rolls smoothly past 9 back to
// 0, 9 steps whole digits).
constexpr MovingImageElement drum(std::int32_t strip_id, PixelPoint position, std::uint32_t draw_flags,
                                  std::uint32_t token, ValueRoutine routine, double travel, FailureRecord* failures,
                                  ElementHeader** children) {
  return {element_head(KindMovingImage, strip_id, position, {0, 0}, draw_flags, failures, children),
          variable(0),
          nullptr,
          0.0,
          0.0,
          0,
          variable(token),
          routine,
          0.0,
          travel,
          {}};
}

// How a text field looks: colours (0x00BBGGRR), the Windows typeface, weight (400 normal, 700
// bold) and character set (1 default), DrawText format bits and the longest text in characters.
struct TextLook {
  std::uint32_t text_colour;
  std::uint32_t back_colour;
  std::uint32_t highlight_colour;
  const char* font_name;  // at most 31 characters
  std::int32_t font_weight;
  std::uint32_t font_charset;
  std::uint32_t text_format;
  std::int32_t max_chars;
};

// A line of text in a `box_size` box at `position`, written by `routine` into the host's buffer.
constexpr StringElement text_field(PixelPoint position, std::uint32_t draw_flags, PixelPoint box_size,
                                   std::uint32_t token, TextRoutine routine, const TextLook& look,
                                   FailureRecord* failures, ElementHeader** children) {
  StringElement e{};
  e.header = element_head(KindString, -1, position, {0, 0}, draw_flags, failures, children);
  e.sources[0] = variable(token);
  e.text_routine = routine;
  e.box_size = box_size;
  e.text_colour = look.text_colour;
  e.back_colour = look.back_colour;
  e.highlight_colour = look.highlight_colour;
  for (std::size_t i = 0; i + 1 < sizeof e.font_name && look.font_name[i] != '\0'; ++i) {
    e.font_name[i] = look.font_name[i];
  }
  e.font_weight = look.font_weight;
  e.font_charset = look.font_charset;
  e.text_format = look.text_format;
  e.max_chars = look.max_chars;
  return e;
}

}  // namespace gauge
