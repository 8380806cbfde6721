// The gauge's records: the element chain in drawing order (each element's one child is the
// next line), the scale table the needles share, the failure list and the knob's mouse areas.
#include <array>

#include "asi_gauge.h"
#include "element_builders.h"

namespace asi {

using namespace gauge;

namespace {

// Bitmap resources. A drum's mask is its strip's identifier + 3.
constexpr std::int32_t DayDialBitmap = 4096;
constexpr std::int32_t LitFaceBitmap = 4099;
// By the + 3 rule this strip's mask is 4355, so that identifier must stay reserved for it. The
// same holds for each strip below, such as 4611 for the Mach tenths.
constexpr std::int32_t MachHundredthsStrip = 4352;
constexpr std::int32_t MachTenthsStrip = 4608;
constexpr std::int32_t AirspeedPointerBitmap = 4864;
constexpr std::int32_t SpeedBugBitmap = 5120;
constexpr std::int32_t MaxSpeedPointerBitmap = 5376;
constexpr std::int32_t KnotsUnitsStrip = 5632;
constexpr std::int32_t KnotsTensStrip = 5888;
constexpr std::int32_t KnotsHundredsStrip = 6144;
constexpr std::int32_t MachCoverBitmap = 6400;
constexpr std::int32_t ManualFlagBitmap = 8192;

// Draw flags of the two sets: the lit set is the plain set drawn at full brightness.
constexpr std::uint32_t Background = DrawTransparent;
constexpr std::uint32_t Plain = DrawErase;
// Used by the speed bug and the airspeed pointer; the maximum-speed pointer and the drums take the
// flags without DrawTransparent.
constexpr std::uint32_t PlainSeeThrough = DrawTransparent | DrawErase;
constexpr std::uint32_t Lit = DrawErase | DrawBright;
constexpr std::uint32_t LitSeeThrough = DrawTransparent | DrawErase | DrawBright;

// The points of airspeed_scale are seen from here: 60 knots at {137, 9} lies straight above and
// 120 knots at {259, 134} straight to the right. Moving the centre without moving the points would
// turn the needles to wrong directions.
constexpr PixelPoint DialCentre = {137, 134};
// Pivot and tip are pixels of the pointer's own bitmap, not of the dial. Both have y = 6, so the
// pointer lies level in its bitmap, 110 pixels from pivot to tip.
constexpr PixelPoint PointerPivot = {6, 6};
constexpr PixelPoint PointerTip = {116, 6};
// The bug rides the rim: its pivot lies 100 pixels left of its bitmap.
constexpr PixelPoint SpeedBugPivot = {-100, 10};
constexpr PixelPoint SpeedBugTip = {21, 10};

// Largest turn per update, degrees: the bug creeps, the pointers swing.
constexpr std::int32_t AirspeedTurnLimit = 7;
constexpr std::int32_t MaxSpeedTurnLimit = 6;
// From 60 to 80 knots the scale turns by about 31 degrees, so the bug needs about 31 updates for
// that move.
constexpr std::int32_t SpeedBugTurnLimit = 1;

// Drum travel: the lowest drum of a window rolls through 0..10, the others step 0..9.
constexpr double RollingTravel = 10.0;
// A stepping drum returns whole digits, at most 9. A rolling drum can return up to 9.9, past the 9
// and on toward the next 0, and so needs the longer travel.
constexpr double SteppingTravel = 9.0;

// Stands in the token's place for the speed bug needles, whose routine ignores its argument, and
// for the icons.
constexpr std::uint32_t NoVariable = 0;

using ScaleTable = std::array<ScalePoint, 13>;

// Direction of the needle for each airspeed, as a point of the dial seen from its centre.
// clang-format off
constexpr ScaleTable airspeed_scale = {{
    {{137,   9},  60.0, {}},
    {{200,  28},  80.0, {}},
    {{244,  73}, 100.0, {}},
    {{259, 134}, 120.0, {}},
    {{243, 193}, 140.0, {}},
    {{201, 239}, 160.0, {}},
    {{166, 254}, 180.0, {}},
    {{129, 257}, 200.0, {}},
    {{ 43, 216}, 250.0, {}},
    {{ 16, 166}, 300.0, {}},
    {{ 14, 107}, 350.0, {}},
    {{ 39,  55}, 400.0, {}},
    {{ 84,  21}, 450.0, {}},
}};
// clang-format on

// Each needle has a writable table of its own, as the host expects.
constinit ScaleTable speed_bug_scale = airspeed_scale;
// The tables are filled at compile time from the one constant table, so a change to airspeed_scale
// reaches all the needles of both sets.
constinit ScaleTable max_speed_scale = airspeed_scale;
constinit ScaleTable airspeed_pointer_scale = airspeed_scale;
constinit ScaleTable speed_bug_lit_scale = airspeed_scale;
constinit ScaleTable max_speed_lit_scale = airspeed_scale;
constinit ScaleTable airspeed_pointer_lit_scale = airspeed_scale;

// One writable array that every needle and drum shares, those for Mach and the speed bug included.
// An edit here therefore changes how all of them react; images and icons are built without it.
constinit FailureRecord airspeed_failures[] = {{6, ReactionFreeze, 0}, {3, ReactionBlank, 0}, {0, 0, 0}};

// The chain's elements, built by the framework's builders with what every element of this
// gauge shares: needles turn about the dial's centre, needles and drums take the airspeed
// failures, and each element has one child, the next in the chain.
constexpr StaticImageElement image(std::int32_t bitmap, PixelPoint position, std::uint32_t flags,
                                   ElementHeader** children) {
  return static_image(bitmap, position, flags, children);
}

// The routine turns the token's raw value into a drum position and travel is the top of that
// position's range, so the two must be chosen together.
constexpr MovingImageElement drum(std::int32_t strip, PixelPoint position, std::uint32_t token, ValueRoutine routine,
                                  double travel, std::uint32_t flags, ElementHeader** children) {
  // The qualifier names the framework's builder outright. Unqualified, this wrapper would be a
  // candidate too, and it takes the flags after the travel instead of before the token.
  return gauge::drum(strip, position, flags, token, routine, travel, airspeed_failures, children);
}

// The scale is a non-const reference, so passing the constant airspeed_scale by mistake does not
// compile; a call has to name one of the writable copies.
constexpr NeedleElement needle(std::int32_t bitmap, PixelPoint pivot, PixelPoint tip, std::uint32_t token,
                               ValueRoutine routine, ScaleTable& scale, std::int32_t turn_limit, std::uint32_t flags,
                               ElementHeader** children) {
  return gauge::needle(bitmap, DialCentre, flags, pivot, tip, scale, turn_limit, token, routine, airspeed_failures,
                       children);
}

// No variable drives an icon. Whether the M flag or the Mach cover is seen is decided in
// choose_visible_elements, which reaches both through the lighting sets.
constexpr IconElement icon(std::int32_t bitmap, PixelPoint position, std::uint32_t flags, ElementHeader** children) {
  return gauge::icon(bitmap, position, flags, NoVariable, 1, nullptr, children);
}

}  // namespace

// Each element's children: the next element of the chain.
extern ElementHeader* after_dial_background[];
// Declared ahead of the elements because the two refer to each other: an element's initializer
// needs the address of its array, and the array needs the address of the next element.
extern ElementHeader* after_knots_units_drum[];
extern ElementHeader* after_knots_tens_drum[];
extern ElementHeader* after_knots_hundreds_drum[];
extern ElementHeader* after_speed_bug_needle[];
extern ElementHeader* after_mach_hundredths_drum[];
extern ElementHeader* after_mach_tenths_drum[];
extern ElementHeader* after_mach_cover[];
extern ElementHeader* after_manual_flag[];
extern ElementHeader* after_max_speed_needle[];
extern ElementHeader* after_airspeed_needle[];
extern ElementHeader* after_lit_dial_face[];
extern ElementHeader* after_knots_units_drum_lit[];
extern ElementHeader* after_knots_tens_drum_lit[];
extern ElementHeader* after_knots_hundreds_drum_lit[];
extern ElementHeader* after_speed_bug_needle_lit[];
extern ElementHeader* after_mach_hundredths_drum_lit[];
extern ElementHeader* after_mach_tenths_drum_lit[];
extern ElementHeader* after_mach_cover_lit[];
extern ElementHeader* after_manual_flag_lit[];
extern ElementHeader* after_max_speed_needle_lit[];
// A null child list ends the chain, so only the last element may have it. Given to an earlier one,
// it would cut off everything behind that element.
constexpr ElementHeader** last_element = nullptr;

// The chain in drawing order: the day dial, the plain set, the lit face, the lit set.
// clang-format off
constinit StaticImageElement dial_background          = image(DayDialBitmap, {0, 0}, Background, after_dial_background);
// The three knots drums receive the same airspeed and each picks its own digit: 237.5 knots gives
// 2, 3 and 7.5. The rolling drum is placed 10 pixels higher than its stepping neighbours, 156
// against 166, as in the Mach window, 63 against 73.
constinit MovingImageElement knots_units_drum         = drum(KnotsUnitsStrip,     {148, 156}, gauge::TokenAirspeed, knots_units_value,     RollingTravel,  Plain, after_knots_units_drum);
constinit MovingImageElement knots_tens_drum          = drum(KnotsTensStrip,      {122, 166}, gauge::TokenAirspeed, knots_tens_value,      SteppingTravel, Plain, after_knots_tens_drum);
constinit MovingImageElement knots_hundreds_drum      = drum(KnotsHundredsStrip,  { 96, 166}, gauge::TokenAirspeed, knots_hundreds_value,  SteppingTravel, Plain, after_knots_hundreds_drum);
// Asking for this value also advances the bug's state: the routine applies the automatic rule and
// stores the value shown, which the knob's limits read.
constinit NeedleElement      speed_bug_needle         = needle(SpeedBugBitmap,        SpeedBugPivot, SpeedBugTip, NoVariable,    speed_bug_value,        speed_bug_scale,        SpeedBugTurnLimit, PlainSeeThrough, after_speed_bug_needle);
// Both Mach drums divide the raw variable by 2048 to get tenths of Mach. Mach 0.75 arrives as
// 15360, which is 7.5 tenths: the tenths drum shows 7 and this one 5.
constinit MovingImageElement mach_hundredths_drum     = drum(MachHundredthsStrip, {138,  63}, gauge::TokenMach,     mach_hundredths_value, RollingTravel,  Plain, after_mach_hundredths_drum);
constinit MovingImageElement mach_tenths_drum         = drum(MachTenthsStrip,     {112,  73}, gauge::TokenMach,     mach_tenths_value,     SteppingTravel, Plain, after_mach_tenths_drum);
// Has the same position as the tenths drum and follows both Mach drums in the chain, so it is
// drawn over them. Placed earlier it could not hide the digits below Mach 0.4.
constinit IconElement        mach_cover               = icon(MachCoverBitmap,  {112, 73}, Plain, after_mach_cover);
constinit IconElement        manual_flag              = icon(ManualFlagBitmap, {101, 16}, Plain, after_manual_flag);
// The variable counts 1/128 knot, and the routine divides before the scale is applied: 44800
// becomes 350 knots. It comes before the airspeed pointer, which is therefore drawn on top where
// the two cross.
constinit NeedleElement      max_speed_needle         = needle(MaxSpeedPointerBitmap, PointerPivot,  PointerTip,  gauge::TokenMaxAirspeed, max_speed_needle_value, max_speed_scale,        MaxSpeedTurnLimit, Plain,           after_max_speed_needle);
constinit NeedleElement      airspeed_needle          = needle(AirspeedPointerBitmap, PointerPivot,  PointerTip,  gauge::TokenAirspeed, airspeed_needle_value,  airspeed_pointer_scale, AirspeedTurnLimit, PlainSeeThrough, after_airspeed_needle);
// Belongs to the lit set and so is hidden by day. The day dial is in neither set and stays beneath
// it.
constinit StaticImageElement lit_dial_face            = image(LitFaceBitmap, {11, 8}, LitSeeThrough, after_lit_dial_face);
// Each lit element repeats its plain twin's bitmap, position, token and routine; only the flags,
// the child list and, for needles, the scale table differ. A changed position must be entered in
// both lines, or the element jumps when the lights are switched.
constinit MovingImageElement knots_units_drum_lit     = drum(KnotsUnitsStrip,     {148, 156}, gauge::TokenAirspeed, knots_units_value,     RollingTravel,  Lit, after_knots_units_drum_lit);
constinit MovingImageElement knots_tens_drum_lit      = drum(KnotsTensStrip,      {122, 166}, gauge::TokenAirspeed, knots_tens_value,      SteppingTravel, Lit, after_knots_tens_drum_lit);
constinit MovingImageElement knots_hundreds_drum_lit  = drum(KnotsHundredsStrip,  { 96, 166}, gauge::TokenAirspeed, knots_hundreds_value,  SteppingTravel, Lit, after_knots_hundreds_drum_lit);
constinit NeedleElement      speed_bug_needle_lit     = needle(SpeedBugBitmap,        SpeedBugPivot, SpeedBugTip, NoVariable,    speed_bug_value,        speed_bug_lit_scale,        SpeedBugTurnLimit, LitSeeThrough, after_speed_bug_needle_lit);
constinit MovingImageElement mach_hundredths_drum_lit = drum(MachHundredthsStrip, {138,  63}, gauge::TokenMach,     mach_hundredths_value, RollingTravel,  Lit, after_mach_hundredths_drum_lit);
constinit MovingImageElement mach_tenths_drum_lit     = drum(MachTenthsStrip,     {112,  73}, gauge::TokenMach,     mach_tenths_value,     SteppingTravel, Lit, after_mach_tenths_drum_lit);
constinit IconElement        mach_cover_lit           = icon(MachCoverBitmap,  {112, 73}, Lit, after_mach_cover_lit);
constinit IconElement        manual_flag_lit          = icon(ManualFlagBitmap, {101, 16}, Lit, after_manual_flag_lit);
constinit NeedleElement      max_speed_needle_lit     = needle(MaxSpeedPointerBitmap, PointerPivot,  PointerTip,  gauge::TokenMaxAirspeed, max_speed_needle_value, max_speed_lit_scale,        MaxSpeedTurnLimit, Lit,           after_max_speed_needle_lit);
constinit NeedleElement      airspeed_needle_lit      = needle(AirspeedPointerBitmap, PointerPivot,  PointerTip,  gauge::TokenAirspeed, airspeed_needle_value,  airspeed_pointer_lit_scale, AirspeedTurnLimit, LitSeeThrough, last_element);

// A child list ends with a null entry. To insert an element, point its predecessor's list at it
// and give it a list of its own that leads to the old successor.
ElementHeader* after_dial_background[]          = {&knots_units_drum.header,         nullptr};
ElementHeader* after_knots_units_drum[]         = {&knots_tens_drum.header,          nullptr};
ElementHeader* after_knots_tens_drum[]          = {&knots_hundreds_drum.header,      nullptr};
ElementHeader* after_knots_hundreds_drum[]      = {&speed_bug_needle.header,         nullptr};
ElementHeader* after_speed_bug_needle[]         = {&mach_hundredths_drum.header,     nullptr};
ElementHeader* after_mach_hundredths_drum[]     = {&mach_tenths_drum.header,         nullptr};
ElementHeader* after_mach_tenths_drum[]         = {&mach_cover.header,               nullptr};
ElementHeader* after_mach_cover[]               = {&manual_flag.header,              nullptr};
ElementHeader* after_manual_flag[]              = {&max_speed_needle.header,         nullptr};
ElementHeader* after_max_speed_needle[]         = {&airspeed_needle.header,          nullptr};
// The join between the sets: the plain set's last element leads to the lit face, so one walk from
// the root reaches both sets.
ElementHeader* after_airspeed_needle[]          = {&lit_dial_face.header,            nullptr};
ElementHeader* after_lit_dial_face[]            = {&knots_units_drum_lit.header,     nullptr};
ElementHeader* after_knots_units_drum_lit[]     = {&knots_tens_drum_lit.header,      nullptr};
ElementHeader* after_knots_tens_drum_lit[]      = {&knots_hundreds_drum_lit.header,  nullptr};
ElementHeader* after_knots_hundreds_drum_lit[]  = {&speed_bug_needle_lit.header,     nullptr};
ElementHeader* after_speed_bug_needle_lit[]     = {&mach_hundredths_drum_lit.header, nullptr};
ElementHeader* after_mach_hundredths_drum_lit[] = {&mach_tenths_drum_lit.header,     nullptr};
ElementHeader* after_mach_tenths_drum_lit[]     = {&mach_cover_lit.header,           nullptr};
ElementHeader* after_mach_cover_lit[]           = {&manual_flag_lit.header,          nullptr};
ElementHeader* after_manual_flag_lit[]          = {&max_speed_needle_lit.header,     nullptr};
ElementHeader* after_max_speed_needle_lit[]     = {&airspeed_needle_lit.header,      nullptr};

// A variable and not just an address, because the gauge header stores the address of this pointer
// and reaches the dial through two steps.
ElementHeader* root_element = &dial_background.header;

// The null face is skipped by show_set, but the eight entries after it are dereferenced unchecked,
// so none may be left out. The flag and the cover stand apart because each has a condition of its
// own besides the lighting.
const LightingSet plain_set = {nullptr,
                               {&knots_units_drum.header, &knots_tens_drum.header, &knots_hundreds_drum.header,
                                &speed_bug_needle.header, &mach_hundredths_drum.header, &mach_tenths_drum.header,
                                &max_speed_needle.header, &airspeed_needle.header},
                               &manual_flag.header,
                               &mach_cover.header};
// Must name the twins of the plain set's elements. An element in the chain but in neither set
// would never be switched with the lights.
const LightingSet lit_set = {&lit_dial_face.header,
                             {&knots_units_drum_lit.header, &knots_tens_drum_lit.header, &knots_hundreds_drum_lit.header,
                              &speed_bug_needle_lit.header, &mach_hundredths_drum_lit.header, &mach_tenths_drum_lit.header,
                              &max_speed_needle_lit.header, &airspeed_needle_lit.header},
                             &manual_flag_lit.header,
                             &mach_cover_lit.header};

// The knob in the lower-left corner: left steps the bug down, the middle hands it back to the
// automatic rule, right steps it up. Held buttons repeat the steps.
MouseRect speed_knob_rects[] = {
    mouse_group_start(),
    mouse_area({ 0, 220, 20, 50}, CursorDecrease, MouseClick | MouseRepeat, speed_knob_decrease),
    mouse_area({20, 220, 15, 50}, CursorPress,    MouseClick,               speed_knob_push),
    mouse_area({35, 220, 20, 50}, CursorIncrease, MouseClick | MouseRepeat, speed_knob_increase),
    mouse_group_end(),
    mouse_list_end(),
};
// clang-format on

}  // namespace asi
