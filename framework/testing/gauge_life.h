// Test support: a gauge's seven routines run in the host's order, each checked against the host
// calls a table expects of it. Records are named by what they are (the root, a variable record
// by its token or by the name it is bound to, the gauge's mouse list), so a table reads as the
// gauge's side of the interface; each name must stand for one record throughout.
#pragma once

#include <cstdint>
#include <vector>

#include "recording_host.h"

namespace gauge_test {

enum class Routine { Query, Install, Initialize, Update, Generate, Draw, Kill };

struct Subject {
  enum class Kind { None, Root, Token, Named, MouseList };
  Kind kind = Kind::None;
  std::uint32_t token = 0;
  const char* name = nullptr;
};
inline constexpr Subject Root = {Subject::Kind::Root};
inline constexpr Subject TheMouseList = {Subject::Kind::MouseList};
constexpr Subject variable(std::uint32_t token) { return {Subject::Kind::Token, token}; }
constexpr Subject named(const char* name) { return {Subject::Kind::Named, 0, name}; }

// One host call; a key event's identifier and parameter in `event` and `parameter`.
struct ExpectedCall {
  Op op;
  Subject subject = {};
  std::uint32_t event = 0;
  std::uint32_t parameter = 0;
};

struct LifeStep {
  Routine routine;
  std::vector<ExpectedCall> calls;
};

// Install is called with 0xCAFE0001 and generate with 0xCAFE0002, the values the host's calls
// must pass on; the mouse-list calls must name the gauge's header (and the root image's data).
void expect_life(RecordingHost& host, gauge::GaugeHeader& header, const std::vector<LifeStep>& life);

}  // namespace gauge_test
