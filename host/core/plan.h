// A plan: what a replay does, step by step, in a line-based form that every build of the host
// reads (the native tool compiles a scenario into it; the 32-bit host runs it as it stands).
//
//   panelsim-plan 1
//   gauge NAME MODULE X Y        a gauge on the panel (MODULE: a module name or path)
//   set TOKEN VALUE              a host variable (VALUE: a real in shortest form)
//   named NAME VALUE             a panel variable (32-bit integer)
//   fail CODE on|off             a failure code
//   brightness VALUE             panel night dimming, 0 to 1
//   press GAUGE X Y              press the mouse at a gauge pixel
//   release                      let the mouse go
//   update COUNT                 COUNT panel updates
//   frame LABEL                  a picture of the panel now (hosts without drawing skip it)
//
// Blank lines and lines starting with # are ignored.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace panelsim {

struct PlanGauge {
  std::string name;
  std::string module;
  int x = 0, y = 0;
};

struct SetStep {
  std::uint32_t token;
  double value;
};
struct NamedStep {
  std::string name;
  std::int32_t value;
};
struct FailStep {
  std::uint32_t code;
  bool active;
};
struct BrightnessStep {
  double value;
};
struct PressStep {
  std::string gauge;
  int x, y;
};
struct ReleaseStep {};
struct UpdateStep {
  long count;
};
struct FrameStep {
  std::string label;
};

using PlanStep =
    std::variant<SetStep, NamedStep, FailStep, BrightnessStep, PressStep, ReleaseStep, UpdateStep, FrameStep>;

struct Plan {
  std::vector<PlanGauge> gauges;
  std::vector<PlanStep> steps;
  long total_updates() const;
};

// "file:line: what".
struct PlanError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string write_plan(const Plan& plan);
Plan read_plan(std::istream& in, const std::string& file);

}  // namespace panelsim
