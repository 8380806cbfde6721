// A plan: what a replay does, step by step, in a line-based form that every build of the host
// reads (the native tool compiles a scenario into it; the 32-bit host runs it as it stands).
//
//   panelsim-plan 1
//   size WIDTH HEIGHT            the panel's size in pixels (default: around the gauges)
//   gauge NAME MODULE X Y        a gauge on the panel (MODULE: a module name or path, which may
//                                hold spaces but neither begins nor ends with one); the gauges
//                                of one module share one loaded copy of it, and the n-th
//                                placement of one of its gauges runs from the n-th copy
//   pick NAME GAUGE              gauge NAME is its module's gauge GAUGE (the name in its header,
//                                ASCII letters in any case; it may hold spaces), for a module
//                                that holds several; without it, the module's first
//   set TOKEN VALUE              a host variable (VALUE: a real in shortest form)
//   named NAME VALUE             a panel variable (32-bit integer)
//   fail CODE on|off             a failure code
//   brightness VALUE             panel night dimming, 0 to 1
//   hold-delay UPDATES           a held repeating area repeats from the UPDATES-th update after
//                                its press (default 9, half a second at 18 updates a second)
//   press GAUGE X Y              press the mouse at a gauge pixel: its area's routine, once
//   release                      let the mouse go
//   reload GAUGE                 the gauge's module loaded again in its place: killed, loaded
//                                from its file, installed and initialized, the rest untouched
//                                (a gauge taken off is put back); the other gauges placed from
//                                the same file share its loaded copy, so they are loaded again
//                                with it
//   remove GAUGE                 the gauge taken off the panel (killed), as a live session does
//                                with a module file that no longer loads
//   update COUNT                 COUNT panel updates
//   frame LABEL                  a picture of the panel now (hosts without drawing skip it)
//   frames EVERY                 also a picture every EVERY updates, labelled update_N, after
//                                the steps at update N (once, before the steps)
//
// Lines end with LF or CR LF; any other control byte refuses the plan, on every host. Blank
// lines and lines starting with # are ignored. Frame labels are unique; a plan runs at most
// MaxPlanUpdates updates.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "host_vocabulary.h"

namespace panelsim {

struct PlanGauge {
  std::string name;
  std::string module;
  int x = 0, y = 0;
  std::string origin = {};        // where it was written ("file:line" or "file:line:column"), for errors
  std::string gauge = {};         // the module's gauge of that name; "" for its first
  std::string gauge_origin = {};  // where `gauge` was written (the pick), for errors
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
struct ReloadStep {
  std::string gauge;
};
struct RemoveStep {
  std::string gauge;
};
struct UpdateStep {
  long count;
};
struct FrameStep {
  std::string label;
};

using PlanStep = std::variant<SetStep, NamedStep, FailStep, BrightnessStep, PressStep, ReleaseStep, ReloadStep,
                              RemoveStep, UpdateStep, FrameStep>;

// Far beyond any replay (more than two months at 18 updates per second).
inline constexpr long MaxPlanUpdates = 100000000;

// The steps of a plan one at a time, read as the run reaches them (a plan file line by line, a
// scenario's timeline event by event), so that nothing is kept per step.
class StepStream {
 public:
  virtual ~StepStream() = default;
  // The next step and where it was written ("" when that is not known); false at the end.
  virtual bool next(PlanStep& step, std::string& origin) = 0;
};

// Where step number `index` (from 0) was written: `origin`, or "plan step N" without one.
std::string step_origin(const std::string& origin, std::size_t index);

struct Plan {
  int width = 0, height = 0;  // 0: around the gauges
  std::vector<PlanGauge> gauges;
  std::vector<PlanStep> steps;
  long frame_every = 0;                                                  // a frame every that many updates; 0: none
  long hold_delay = gauge::hold_delay_updates(gauge::UpdatesPerSecond);  // in updates (panel.h)
  // Where each step was written, for errors found when the plan meets its modules; may be
  // shorter than `steps` (then a step is named by its number).
  std::vector<std::string> origins;
  // Instead of `steps` and `origins`: a new stream of the steps each time one is wanted, with
  // their counts (found when its source was checked).
  std::function<std::unique_ptr<StepStream>()> stream;
  long streamed_updates = 0, streamed_frames = 0;

  long total_updates() const;
  // Every picture the plan takes: its frame steps and the frames rule's.
  long frame_count() const;
  // The steps from the start, from `steps` or from `stream`.
  std::unique_ptr<StepStream> open_steps() const;
};

// A stream that gives `first`, then the steps of `rest`.
std::unique_ptr<StepStream> step_then(PlanStep first, std::unique_ptr<StepStream> rest);

// The label of the frame the `frames` rule takes at update `at`.
std::string rule_frame_label(long at);
// The update at which the rule of a frame every `every` updates, in a plan of `total`, takes a
// frame labelled `label`; 0 when it takes none so labelled.
long rule_frame_at(const std::string& label, long every, long total);

// "file:line: what".
struct PlanError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whether one of the plan's gauges has this name.
bool has_gauge(const Plan& plan, const std::string& name);
// A step naming no gauge of the plan: "click on unknown gauge b; the gauges are asi, nav1"
// (`step` is "click on").
std::string unknown_gauge(const Plan& plan, const std::string& step, const std::string& name);

std::string write_plan(const Plan& plan);
// The same text written as the steps come; the stream's state tells whether it was written.
void write_plan(std::ostream& out, const Plan& plan);
Plan read_plan(std::istream& in, const std::string& file);
// The plan file checked whole as read_plan checks it, its steps then read again line by line as
// the run reaches them (Plan::stream). Throws PlanError as read_plan does. `placed`, when given,
// is shown the gauges placed before the first step as soon as they are read, before the rest
// is checked.
Plan stream_plan_file(const std::string& path, const std::function<void(const Plan&)>& placed = {});
// The fault of a plan or scenario file (`what`) changed while its steps were still to be read.
std::string changed_after_reading(const std::string& path, const char* what);

}  // namespace panelsim
