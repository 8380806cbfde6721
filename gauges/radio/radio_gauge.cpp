// Navigation radio head: the active frequency of one navigation receiver on the upper line, a
// standby frequency tuned with the knob on the lower line, and a transfer button that swaps
// them. Built twice; radio_variant.h holds the only differences.
//
//   reads:  host variable 24 (NAV1) or 27 (NAV2), the receiver's active frequency code, as
//           the source of the upper line
//   sends:  key event 0x100AC (NAV1) or 0x100AD (NAV2) with a frequency code, on a swap
//   state:  standby_hundredths (the lower line, set by the knob and the swap) and
//           active_hundredths (the upper line as last shown; read only by the swap)
#include <cstdint>

#include "element_builders.h"
#include "frequency.h"
#include "gauge_module.h"
#include "radio_layout.h"
#include "radio_variant.h"

namespace gauge {
namespace {

using radio::Variant;
namespace layout = radio::layout;

constexpr std::int32_t FaceBitmap = 256;
constexpr std::uint32_t RadioDefaultSize = 149;

constexpr std::uint32_t TextRed = 0x0000FF;
constexpr std::uint32_t TextBlack = 0x000000;
constexpr std::uint32_t TextHighlight = 0x5C5C5C;
constexpr std::int32_t FontNormal = 400;
constexpr std::uint32_t DefaultCharset = 1;
constexpr std::uint32_t CentredSingleLine = TextCentre | TextVerticalCentre | TextSingleLine;
constexpr std::int32_t FrequencyChars = 6;  // "117.95"

constexpr std::uint32_t FailureAny = 1;  // the simulator's failure the texts freeze on

// Module-wide state: starts from these values at every load and is never saved.
std::uint32_t standby_hundredths = Variant.initial_standby;
std::int32_t active_hundredths = 0;

double GAUGE_CALL format_active_text(VariableValue value);
double GAUGE_CALL format_standby_text(VariableValue value);

FailureRecord radio_failures[] = {{FailureAny, ReactionFreeze, 0}, {0, 0, 0}};

constexpr PixelPoint corner(const layout::Box& box) { return {box.x, box.y}; }
constexpr PixelPoint size(const layout::Box& box) { return {box.width, box.height}; }
constexpr PixelBox area(const layout::Box& box) { return {box.x, box.y, box.width, box.height}; }

constexpr TextLook FrequencyLook = {TextRed,    TextBlack,      TextHighlight,     "Courier New",
                                    FontNormal, DefaultCharset, CentredSingleLine, FrequencyChars};

constexpr StringElement frequency_text(const layout::Box& box, std::uint32_t token, TextRoutine routine) {
  return text_field(corner(box), DrawBright, size(box), token, routine, FrequencyLook, radio_failures, nullptr);
}

StringElement active_text = frequency_text(layout::ActiveTextBox, Variant.active_token, format_active_text);
StringElement standby_text = frequency_text(layout::StandbyTextBox, 0, format_standby_text);

ElementHeader* face_children[] = {&active_text.header, &standby_text.header, nullptr};

StaticImageElement radio_face = static_image(FaceBitmap, {0, 0}, 0, face_children);

ElementHeader* radio_root = &radio_face.header;

// The host sets `text` before the first call; a text never exceeds the record's max_chars.
void write_text(const StringElement& element, std::uint32_t hundredths) {
  if (element.text != nullptr) radio::format_hundredths(hundredths, element.text, element.max_chars);
}

double GAUGE_CALL format_active_text(VariableValue value) {
  const std::uint32_t hundredths = radio::hundredths_from_code(value.words[0]);
  active_hundredths = static_cast<std::int32_t>(hundredths);  // at most 26665
  write_text(active_text, hundredths);
  return radio::megahertz(hundredths);
}

double GAUGE_CALL format_standby_text(VariableValue) {
  write_text(standby_text, standby_hundredths);
  return radio::megahertz(standby_hundredths);
}

// The simulator takes the standby as the receiver's new active frequency; the upper line
// follows when it reports that back. A standby without a code (below 100.00 or from 200.00
// MHz) is not sent: the receiver keeps its frequency, the swap still takes the upper line down.
std::uint32_t GAUGE_CALL swap_frequencies(std::uint32_t, std::uint32_t) {
  const std::uint32_t outgoing = standby_hundredths;
  standby_hundredths = static_cast<std::uint32_t>(active_hundredths);
  if (radio::has_code(outgoing)) send_key_event(Variant.swap_event, radio::code_from_hundredths(outgoing));
  return 1;
}

std::uint32_t GAUGE_CALL whole_mhz_decrease(std::uint32_t, std::uint32_t) {
  standby_hundredths = radio::whole_mhz_down(standby_hundredths);
  return 1;
}
std::uint32_t GAUGE_CALL whole_mhz_increase(std::uint32_t, std::uint32_t) {
  standby_hundredths = radio::whole_mhz_up(standby_hundredths);
  return 1;
}
std::uint32_t GAUGE_CALL fraction_decrease(std::uint32_t, std::uint32_t) {
  standby_hundredths = radio::fraction_down(standby_hundredths);
  return 1;
}
std::uint32_t GAUGE_CALL fraction_increase(std::uint32_t, std::uint32_t) {
  standby_hundredths = radio::fraction_up(standby_hundredths);
  return 1;
}

constexpr std::uint32_t Step = MouseClick | MouseRepeat;

MouseRect radio_rects[] = {
    mouse_group_start(),
    mouse_area(area(layout::TransferArea), CursorPress, MouseClick, swap_frequencies),
    mouse_area(area(layout::WholeDownArea), CursorDecrease, Step, whole_mhz_decrease),
    mouse_area(area(layout::WholeUpArea), CursorIncrease, Step, whole_mhz_increase),
    mouse_area(area(layout::FractionDownArea), CursorDecrease, Step, fraction_decrease),
    mouse_area(area(layout::FractionUpArea), CursorIncrease, Step, fraction_increase),
    mouse_group_end(),
    mouse_list_end(),
};

}  // namespace

GaugeHeader gauge_header = make_gauge_header(Variant.gauge_name, &radio_root, RadioDefaultSize);
// No variables of its own and no update work: the text routines do it.
const GaugeHooks gauge_hooks = {nullptr, nullptr, nullptr, nullptr, nullptr, radio_rects, nullptr};

}  // namespace gauge
