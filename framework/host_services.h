// The host's table of panel services. The host writes its address into ImportTable before it
// calls any gauge routine; every slot is a routine pointer at a fixed byte offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records.h"

namespace gauge {

using QueryGaugeFn = std::uint32_t(GAUGE_CALL*)(ElementHeader* root);
using ElementsFn = void(GAUGE_CALL*)(ElementHeader* root);
using ElementsValueFn = void(GAUGE_CALL*)(ElementHeader* root, std::uint32_t value);
using InstallMouseRectsFn = void(GAUGE_CALL*)(MouseRect* list, GaugeHeader* header, void* image_data);
using MouseRectsFn = void(GAUGE_CALL*)(MouseRect* list, GaugeHeader* header);
using SendKeyEventFn = void(GAUGE_CALL*)(std::uint32_t event_id, std::uint32_t parameter);
using VariableFn = void(GAUGE_CALL*)(ModuleVariable* variable);
using BindNamedVariableFn = void(GAUGE_CALL*)(ModuleVariable* variable, const char* name);

using UnusedSlot = void*;

#if GAUGE_LAYOUT_32
#pragma pack(push, 4)  // the host packs its records on 4-byte boundaries
#endif
struct HostServices {
  UnusedSlot unused_00[24];                 // 0x00 - 0x5c
  QueryGaugeFn query_gauge;                 // 0x60
  ElementsValueFn install_elements;         // 0x64
  ElementsFn initialize_elements;           // 0x68
  ElementsFn update_elements;               // 0x6c
  ElementsValueFn generate_elements;        // 0x70
  ElementsFn plot_elements;                 // 0x74
  UnusedSlot unused_78;                     // 0x78
  ElementsFn kill_elements;                 // 0x7c
  InstallMouseRectsFn install_mouse_rects;  // 0x80
  MouseRectsFn register_mouse_rects;        // 0x84
  MouseRectsFn unregister_mouse_rects;      // 0x88
  UnusedSlot unused_8c;                     // 0x8c
  SendKeyEventFn send_key_event;            // 0x90
  UnusedSlot unused_94;                     // 0x94
  VariableFn initialize_variable;           // 0x98
  BindNamedVariableFn bind_named_variable;  // 0x9c
  VariableFn lookup_variable;               // 0xa0
};
#if GAUGE_LAYOUT_32
#pragma pack(pop)
#endif

inline constexpr int HostServiceSlots = sizeof(HostServices) / sizeof(void*);

// On every target the table is routine pointers alone, each at its 32-bit slot.
static_assert(HostServiceSlots == 41);
static_assert(offsetof(HostServices, query_gauge) / sizeof(void*) == 0x60 / 4);
static_assert(offsetof(HostServices, lookup_variable) / sizeof(void*) == 0xa0 / 4);

#if GAUGE_LAYOUT_32
static_assert(sizeof(HostServices) == 0xa4);
static_assert(offsetof(HostServices, query_gauge) == 0x60);
static_assert(offsetof(HostServices, install_elements) == 0x64);
static_assert(offsetof(HostServices, initialize_elements) == 0x68);
static_assert(offsetof(HostServices, update_elements) == 0x6c);
static_assert(offsetof(HostServices, generate_elements) == 0x70);
static_assert(offsetof(HostServices, plot_elements) == 0x74);
static_assert(offsetof(HostServices, kill_elements) == 0x7c);
static_assert(offsetof(HostServices, install_mouse_rects) == 0x80);
static_assert(offsetof(HostServices, register_mouse_rects) == 0x84);
static_assert(offsetof(HostServices, unregister_mouse_rects) == 0x88);
static_assert(offsetof(HostServices, send_key_event) == 0x90);
static_assert(offsetof(HostServices, initialize_variable) == 0x98);
static_assert(offsetof(HostServices, bind_named_variable) == 0x9c);
static_assert(offsetof(HostServices, lookup_variable) == 0xa0);
#endif

}  // namespace gauge
