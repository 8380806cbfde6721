// The host's 32-bit layouts, checked field by field in the 32-bit build; on every target, the
// field order the host's reader relies on.
#pragma once

#include <cstddef>

namespace gauge::layout {

// The record types are already complete here because records.h includes this header as its last
// step; offsetof needs that. These five checks compare order only, so they also hold where
// pointers are 8 bytes wide and the byte offsets differ.
static_assert(offsetof(ElementHeader, kind) == 0, "the host reads the kind first, to know the record");
static_assert(offsetof(NeedleElement, source) < offsetof(NeedleElement, value_routine));
static_assert(offsetof(NeedleElement, tip) < offsetof(NeedleElement, scale));
static_assert(offsetof(MovingImageElement, x_source) < offsetof(MovingImageElement, y_source));
static_assert(offsetof(StringElement, text_routine) < offsetof(StringElement, font_name));

}  // namespace gauge::layout

#if GAUGE_LAYOUT_32
namespace gauge::layout {

// Stringizing both arguments makes a failed check name its field, for instance
// "NeedleElement.tip".
#define GAUGE_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(PixelPoint) == 8);
static_assert(sizeof(PixelBox) == 16);

static_assert(sizeof(ModuleVariable) == 28);
GAUGE_AT(ModuleVariable, token, 0x00);
GAUGE_AT(ModuleVariable, data, 0x04);
GAUGE_AT(ModuleVariable, value_type, 0x08);
// The 8-byte value sits at 0x0c, not a multiple of 8, so this depends on the 4-byte packing; with
// 8-byte alignment it would move to 0x10 and the record would grow from 28 to 32 bytes.
GAUGE_AT(ModuleVariable, value, 0x0c);
GAUGE_AT(ModuleVariable, previous_value, 0x14);

static_assert(sizeof(FailureRecord) == 12);
static_assert(sizeof(ScalePoint) == 24);
// Array elements follow each other without gaps: 13 * 24 = 312.
static_assert(sizeof(ScalePoint[13]) == 312);
GAUGE_AT(ScalePoint, value, 0x08);

// 60 is 0x3c, the offset where each element type's own fields begin, so a field added to the
// header would shift all of them.
static_assert(sizeof(ElementHeader) == 60);
GAUGE_AT(ElementHeader, bitmap_id, 0x04);
GAUGE_AT(ElementHeader, position, 0x08);
GAUGE_AT(ElementHeader, drawn_position, 0x10);
GAUGE_AT(ElementHeader, pivot, 0x18);
GAUGE_AT(ElementHeader, gauge, 0x20);
GAUGE_AT(ElementHeader, back_link, 0x24);
GAUGE_AT(ElementHeader, children, 0x28);
GAUGE_AT(ElementHeader, failures, 0x2c);
GAUGE_AT(ElementHeader, draw_flags, 0x30);
GAUGE_AT(ElementHeader, extra_flags, 0x34);
GAUGE_AT(ElementHeader, host_area, 0x38);

static_assert(sizeof(StaticImageElement) == 80);
GAUGE_AT(StaticImageElement, host_image, 0x3c);

static_assert(sizeof(NeedleElement) == 224);
GAUGE_AT(NeedleElement, source, 0x3c);
// The embedded variable takes 28 bytes: 0x3c + 0x1c = 0x58.
GAUGE_AT(NeedleElement, value_routine, 0x58);
GAUGE_AT(NeedleElement, tip, 0x68);
GAUGE_AT(NeedleElement, scale, 0x70);
GAUGE_AT(NeedleElement, scale_count, 0x74);
GAUGE_AT(NeedleElement, turn_limit, 0x78);
GAUGE_AT(NeedleElement, host_area, 0x7c);

static_assert(sizeof(StringElement) == 312);
GAUGE_AT(StringElement, sources, 0x3c);
// Three 28-byte sources and nine zero words come first: 0x3c + 84 + 36 = 0xb4.
GAUGE_AT(StringElement, text_routine, 0xb4);
GAUGE_AT(StringElement, text, 0xb8);
GAUGE_AT(StringElement, box_size, 0xc0);
GAUGE_AT(StringElement, text_colour, 0xd0);
GAUGE_AT(StringElement, back_colour, 0xd4);
GAUGE_AT(StringElement, highlight_colour, 0xd8);
GAUGE_AT(StringElement, font_name, 0xf8);
// The font name is stored inline in 32 bytes, so 0xf8 + 0x20 = 0x118.
GAUGE_AT(StringElement, font_weight, 0x118);
GAUGE_AT(StringElement, font_charset, 0x11c);
GAUGE_AT(StringElement, text_format, 0x120);
GAUGE_AT(StringElement, max_chars, 0x124);
GAUGE_AT(StringElement, host_area_b, 0x128);

static_assert(sizeof(IconElement) == 136);
GAUGE_AT(IconElement, source, 0x3c);
GAUGE_AT(IconElement, image_count, 0x70);

static_assert(sizeof(MovingImageElement) == 248);
GAUGE_AT(MovingImageElement, x_source, 0x3c);
GAUGE_AT(MovingImageElement, x_value_routine, 0x58);
GAUGE_AT(MovingImageElement, x_min, 0x5c);
GAUGE_AT(MovingImageElement, x_max, 0x64);
// The y fields repeat the x fields 0x34 bytes later: variable 28, routine 4, two doubles 16 and
// one zero word 4.
GAUGE_AT(MovingImageElement, y_source, 0x70);
GAUGE_AT(MovingImageElement, y_value_routine, 0x8c);
GAUGE_AT(MovingImageElement, y_min, 0x90);
GAUGE_AT(MovingImageElement, y_max, 0x98);
GAUGE_AT(MovingImageElement, host_area, 0xa0);

static_assert(sizeof(MouseRect) == 44);
GAUGE_AT(MouseRect, area, 0x04);
GAUGE_AT(MouseRect, cursor, 0x14);
GAUGE_AT(MouseRect, event_mask, 0x1c);
GAUGE_AT(MouseRect, click_routine, 0x24);

static_assert(sizeof(GaugeHeader) == 88);
GAUGE_AT(GaugeHeader, name, 0x04);
GAUGE_AT(GaugeHeader, root, 0x08);
// The seven routine pointers run from here to 0x24 without a gap, one word each.
GAUGE_AT(GaugeHeader, query, 0x0c);
GAUGE_AT(GaugeHeader, install, 0x10);
GAUGE_AT(GaugeHeader, initialize, 0x14);
GAUGE_AT(GaugeHeader, update, 0x18);
GAUGE_AT(GaugeHeader, generate, 0x1c);
GAUGE_AT(GaugeHeader, draw, 0x20);
GAUGE_AT(GaugeHeader, kill, 0x24);
GAUGE_AT(GaugeHeader, default_size, 0x2c);
GAUGE_AT(GaugeHeader, host_area_b, 0x30);

// This covers the one-gauge form: 24 bytes, then one header pointer and the null. Each further
// gauge adds 4 bytes.
static_assert(sizeof(Linkage) == 32);
GAUGE_AT(Linkage, init_routine, 0x04);
GAUGE_AT(Linkage, deinit_routine, 0x08);
GAUGE_AT(Linkage, gauges, 0x18);

static_assert(sizeof(ImportTable) == 16);
GAUGE_AT(ImportTable, entries[0].services, 0x04);
// The second entry's offset fixes the entry size at 8 bytes.
GAUGE_AT(ImportTable, entries[1], 0x08);

#undef GAUGE_AT

}  // namespace gauge::layout
#endif
