// Records the host reads and writes: module linkage, gauge header, elements, variables,
// failure lists and mouse areas. Layouts are the host's 32-bit formats, packed on 4-byte
// boundaries; on wider targets the field order holds and pointers have their natural width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calling_convention.h"

namespace gauge {

struct ModuleVariable;
struct GaugeHeader;

// The 8-byte value of a variable: a double, or an integer in the low 32 bits.
union VariableValue {
  double real;
  std::int32_t whole;
  std::uint32_t words[2];
};

using ValueRoutine = double(GAUGE_CALL*)(ModuleVariable* variable);
using TextRoutine = double(GAUGE_CALL*)(VariableValue value);
using ClickRoutine = std::uint32_t(GAUGE_CALL*)(std::uint32_t first, std::uint32_t second);
using GaugeRoutine = void(GAUGE_CALL*)();
using GaugeValueRoutine = void(GAUGE_CALL*)(std::uint32_t value);
using GaugeQueryRoutine = std::uint32_t(GAUGE_CALL*)();
using ModuleRoutine = void(GAUGE_CALL*)();

#if GAUGE_LAYOUT_32
#pragma pack(push, 4)  // the host packs its records on 4-byte boundaries
#endif

struct PixelPoint {
  std::int32_t x;
  std::int32_t y;
};

struct PixelBox {
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
};

// Element kinds.
enum : std::uint32_t {
  KindStaticImage = 0,
  KindNeedle = 1,
  KindString = 2,
  KindIcon = 4,
  KindMovingImage = 5,
};

// Element draw flags.
enum : std::uint32_t {
  DrawTransparent = 0x1,
  DrawErase = 0x2,
  DrawBright = 0x4,
  DrawHidden = 0x40000000,
};

// Mouse list entry kinds, cursors and event bits.
enum : std::uint32_t {
  MouseListEnd = 0,
  MouseGroupStart = 1,
  MouseArea = 2,
  MouseGroupEnd = 3,
};
enum : std::int32_t {
  CursorNone = -1,
  CursorIncrease = 1,
  CursorDecrease = 2,
  CursorPress = 5,
};
enum : std::uint32_t {
  MouseClick = 0x20000000,
  MouseRepeat = 0x00200000,
};

struct ModuleVariable {
  std::uint32_t token;
  void* data;
  std::uint32_t value_type;
  VariableValue value;
  VariableValue previous_value;
};

struct FailureRecord {
  std::uint32_t failure;
  std::uint32_t reaction;
  std::uint32_t zero;
};

struct ScalePoint {
  PixelPoint point;
  double value;
  std::uint32_t host_area[2];
};

struct ElementHeader {
  std::uint32_t kind;
  std::int32_t bitmap_id;
  PixelPoint position;
  PixelPoint drawn_position;
  PixelPoint pivot;
  GaugeHeader* gauge;
  void* back_link;
  ElementHeader** children;
  FailureRecord* failures;
  std::uint32_t draw_flags;
  std::uint32_t extra_flags;
  std::uint32_t host_area;
};

struct StaticImageElement {
  ElementHeader header;
  void* host_image;
  std::uint32_t host_area[4];
};

struct NeedleElement {
  ElementHeader header;
  ModuleVariable source;
  ValueRoutine value_routine;
  std::uint32_t zero[3];
  PixelPoint tip;
  ScalePoint* scale;
  std::int32_t scale_count;
  std::int32_t turn_limit;
  std::uint32_t host_area[25];
};

struct StringElement {
  ElementHeader header;
  ModuleVariable sources[3];
  std::uint32_t zero_a[9];
  TextRoutine text_routine;
  char* text;
  std::uint32_t zero_b;
  PixelPoint box_size;
  std::uint32_t zero_c[2];
  std::uint32_t text_colour;
  std::uint32_t back_colour;
  std::uint32_t highlight_colour;
  std::uint32_t host_area_a[7];
  char font_name[32];
  std::int32_t font_weight;
  std::uint32_t font_charset;
  std::uint32_t text_format;
  std::int32_t max_chars;
  std::uint32_t host_area_b[4];
};

struct IconElement {
  ElementHeader header;
  ModuleVariable source;
  std::uint32_t zero[6];
  std::int32_t image_count;
  std::uint32_t host_area[5];
};

struct MovingImageElement {
  ElementHeader header;
  ModuleVariable x_source;
  ValueRoutine x_value_routine;
  double x_min;
  double x_max;
  std::uint32_t zero;
  ModuleVariable y_source;
  ValueRoutine y_value_routine;
  double y_min;
  double y_max;
  std::uint32_t host_area[22];
};

struct MouseRect {
  std::uint32_t entry_kind;
  PixelBox area;
  std::int32_t cursor;
  std::uint32_t zero_a;
  std::uint32_t event_mask;
  std::uint32_t zero_b;
  ClickRoutine click_routine;
  std::uint32_t zero_c;
};

struct GaugeHeader {
  std::uint32_t version;
  const char* name;
  ElementHeader** root;
  GaugeQueryRoutine query;
  GaugeValueRoutine install;
  GaugeRoutine initialize;
  GaugeRoutine update;
  GaugeValueRoutine generate;
  GaugeRoutine draw;
  GaugeRoutine kill;
  std::uint32_t host_area_a;
  std::uint32_t default_size;
  std::uint32_t host_area_b[10];
};

// The list at 0x18 holds each of the module's gauge headers, then a null pointer: two words in
// a module of one gauge (Linkage), more in one of several.
template <std::size_t Gauges>
struct GaugeLinkage {
  std::uint32_t linkage_id;
  ModuleRoutine init_routine;
  ModuleRoutine deinit_routine;
  std::uint32_t zero[3];
  GaugeHeader* gauges[Gauges + 1];
};
using Linkage = GaugeLinkage<1>;

struct HostServices;

struct ImportEntry {
  std::uint32_t import_id;
  HostServices* services;
};

struct ImportTable {
  ImportEntry entries[2];
};

#if GAUGE_LAYOUT_32
#pragma pack(pop)
#endif

inline constexpr std::uint32_t LinkageId = 0x13;
inline constexpr std::uint32_t ImportId = 0xF;
inline constexpr std::uint32_t GaugeVersion = 0x262;

// Mouse list entries that are not areas carry a zero box and no cursor.
inline constexpr MouseRect mouse_group_start() {
  return {MouseGroupStart, {0, 0, 0, 0}, CursorNone, 0, 0, 0, nullptr, 0};
}
inline constexpr MouseRect mouse_group_end() { return {MouseGroupEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, nullptr, 0}; }
inline constexpr MouseRect mouse_list_end() { return {MouseListEnd, {0, 0, 0, 0}, CursorNone, 0, 0, 0, nullptr, 0}; }
inline constexpr MouseRect mouse_area(PixelBox area, std::int32_t cursor, std::uint32_t events, ClickRoutine routine) {
  return {MouseArea, area, cursor, 0, events, 0, routine, 0};
}

}  // namespace gauge

#include "record_layout.h"
