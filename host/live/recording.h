// A live session written down as a scenario: its gauges and every input in the order the panel
// got it, each at the update count it came after, so `panelsim replay` of the file runs the
// same updates with the same inputs and writes the same trace, with a frame every second.
// It reads as a person would write it: frequency codes in hex (0x1170), a module by its name
// when it lies in one of the module folders the session searched, else by its path from the
// recording's folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/plan.h"

namespace panelsim {

class Recording {
 public:
  Recording() = default;
  Recording(std::vector<PlanGauge> gauges, int width, int height, double rate)
      : gauges_(std::move(gauges)), width_(width), height_(height), rate_(rate) {}
  // A panel.cfg window's gauges, named by their keys.
  Recording(std::string panel, int window, double rate) : panel_(std::move(panel)), window_(window), rate_(rate) {}

  // Set, named, fail, brightness, press, release, reload and remove steps; others are not inputs.
  void add(long update, const PlanStep& step) { events_.emplace_back(update, step); }

  // The folders whose modules the recording names by name alone (live's --gauges).
  void set_module_dirs(std::vector<std::string> dirs) { module_dirs_ = std::move(dirs); }

  // The scenario after `updates` updates, to be written into `folder`. A press is written as a
  // click held until its release (or the next press, or the end).
  std::string scenario(long updates, const std::string& folder = ".") const;

 private:
  std::vector<PlanGauge> gauges_;
  std::string panel_;
  int window_ = 0;
  int width_ = 0, height_ = 0;
  double rate_ = 18;
  std::vector<std::pair<long, PlanStep>> events_;
  std::vector<std::string> module_dirs_;
};

}  // namespace panelsim
