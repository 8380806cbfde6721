// example: a vertical speed indicator, the smallest complete gauge. One needle over a dial
// shows vertical speed from -6000 to +6000 ft/min; a TEST button drives the needle to full
// climb and back.
//
//   reads:  host variable 65, vertical speed (feet per minute), through the needle's source
//   sends:  no key events
//   state:  self_test, set and cleared by the TEST button; starts false at every load
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "element_builders.h"
#include "example_geometry.h"
#include "gauge_module.h"

namespace gauge {
namespace {

namespace geometry = example_geometry;

// Bitmap resources (example.rc).
constexpr std::int32_t DialBitmap = 256;
constexpr std::int32_t NeedleBitmap = 512;

// What the host reads from the header: the pack's gauges give their width or a size of their own.
constexpr std::uint32_t DefaultSize = geometry::DialWidth;

// The needle swings at most this many degrees per update (18 updates a second).
constexpr std::int32_t NeedleTurnLimit = 8;

// A failure code no other gauge of the pack lists: while it is on, the needle stays where it was.
constexpr std::uint32_t FailureVerticalSpeed = 12;

bool self_test = false;

// The host hands over the needle's own variable record; whatever it holds lands on the dial.
double GAUGE_CALL needle_value(ModuleVariable* source) {
  if (self_test) return geometry::FullScale;
  const double v = source->value.real;
  if (v != v) return 0;  // not a number: the needle rests at 0
  return v < -geometry::FullScale ? -geometry::FullScale : v > geometry::FullScale ? geometry::FullScale : v;
}

std::uint32_t GAUGE_CALL press_test(std::uint32_t, std::uint32_t) {
  self_test = !self_test;
  return 1;
}

// The scale table, from the shared geometry; the host interpolates between neighbours.
constexpr std::size_t ScaleCount = std::size(geometry::Scale);
constexpr std::array<ScalePoint, ScaleCount> scale_table() {
  std::array<ScalePoint, ScaleCount> table{};
  for (std::size_t i = 0; i < ScaleCount; ++i) {
    table[i] = {{geometry::Scale[i].x, geometry::Scale[i].y}, geometry::Scale[i].feet_per_minute, {}};
  }
  return table;
}
constinit std::array<ScalePoint, ScaleCount> needle_scale = scale_table();

FailureRecord needle_failures[] = {
    {FailureVerticalSpeed, ReactionFreeze, 0},
    {0, 0, 0},
};

// In drawing order: the dial, then the needle over it.
extern ElementHeader* dial_children[];
constexpr PixelPoint DialCentre = {geometry::CentreX, geometry::CentreY};
constexpr PixelPoint NeedlePivot = {geometry::NeedlePivotX, geometry::NeedlePivotY};
constexpr PixelPoint NeedleTip = {geometry::NeedleWidth - 1, geometry::NeedlePivotY};
// clang-format off
constinit StaticImageElement dial_face   = static_image(DialBitmap, {0, 0}, DrawTransparent, dial_children);
constinit NeedleElement speed_needle     = needle(NeedleBitmap, DialCentre, DrawTransparent, NeedlePivot, NeedleTip,
                                                  needle_scale, NeedleTurnLimit, TokenVerticalSpeed, needle_value,
                                                  needle_failures, nullptr);
// clang-format on
ElementHeader* dial_children[] = {&speed_needle.header, nullptr};

ElementHeader* root = &dial_face.header;

MouseRect mouse_rects[] = {
    mouse_group_start(),
    mouse_area({geometry::ButtonX, geometry::ButtonY, geometry::ButtonSize, geometry::ButtonSize}, CursorPress,
               MouseClick, press_test),
    mouse_group_end(),
    mouse_list_end(),
};

}  // namespace

GaugeHeader gauge_header = make_gauge_header("example", &root, DefaultSize);
// The needle reads its own variable; the gauge binds none itself and has no update work.
const GaugeHooks gauge_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, mouse_rects, nullptr};

}  // namespace gauge
