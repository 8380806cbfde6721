// The yaw damper rule of the annunciator: from indicated airspeed A (knots) and yaw damper
// state B, whether the YD OFF lamp shows and which key event goes out. A pure function, so it
// reads as its table:
//
//   A (knots)            B         YD OFF lamp   key event
//   below 250            any       hidden        YawDamperSlowEvent
//   250 to 254           zero      shown         YawDamperSlowEvent
//   250 to 254           not zero  hidden        YawDamperSlowEvent
//   above 254            zero      shown         YawDamperFastEvent
//   above 254            not zero  hidden        YawDamperFastEvent
//
// A NaN airspeed is neither at least 250 nor above 254: lamp hidden, slow event. A NaN yaw
// damper state is neither below nor above zero, so it counts as zero.
#pragma once

#include <cstdint>

#include "host_vocabulary.h"

namespace omi {

inline constexpr std::uint32_t YawDamperFastEvent = gauge::KeyYawDamperFast;  // airspeed above 254 knots
inline constexpr std::uint32_t YawDamperSlowEvent = gauge::KeyYawDamperSlow;  // otherwise
inline constexpr double LampAirspeed = 250.0;                                 // the lamp may show from here on
inline constexpr double FastAirspeed = 254.0;                                 // the fast event above this

struct YawDamperDecision {
  bool lamp_shown;
  std::uint32_t key_event;
  bool operator==(const YawDamperDecision&) const = default;
};

constexpr bool yaw_damper_off(double yaw_damper) { return !(yaw_damper < 0.0 || yaw_damper > 0.0); }

constexpr YawDamperDecision yaw_damper_rule(double airspeed, double yaw_damper) {
  return {airspeed >= LampAirspeed && yaw_damper_off(yaw_damper),
          airspeed > FastAirspeed ? YawDamperFastEvent : YawDamperSlowEvent};
}

}  // namespace omi
