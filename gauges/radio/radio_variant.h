// The two radio modules differ only by this table; the build picks one row with
// RADIO_RECEIVER=1 (first navigation receiver) or RADIO_RECEIVER=2 (second).
#pragma once

#include <cstdint>

#include "host_vocabulary.h"

namespace radio {

struct RadioVariant {
  const char* module_name;        // the module file's base name
  const char* gauge_name;         // the GaugeHeader's name (lower case in both)
  std::uint32_t active_token;     // host variable with the receiver's active frequency code
  std::uint32_t swap_event;       // key event that sets the receiver's active frequency
  std::uint32_t initial_standby;  // hundredths of a megahertz
  const char* label;              // receiver label drawn under the display
};

inline constexpr RadioVariant Nav1 = {
    "muor_radio_nav1", "muor_radio_nav1", gauge::TokenNav1Active, gauge::KeyNav1Swap, 11170, "NAV 1"};
inline constexpr RadioVariant Nav2 = {
    "MUOR_RADIO_NAV2", "muor_radio_nav2", gauge::TokenNav2Active, gauge::KeyNav2Swap, 11450, "NAV 2"};

#if defined(RADIO_RECEIVER)
#if RADIO_RECEIVER == 1
inline constexpr const RadioVariant& Variant = Nav1;
#elif RADIO_RECEIVER == 2
inline constexpr const RadioVariant& Variant = Nav2;
#else
#error "RADIO_RECEIVER must be 1 or 2"
#endif
#endif

}  // namespace radio
