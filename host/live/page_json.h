// The JSON the page is sent about a running panel beyond its picture. The layout: its size,
// each gauge's place (or its error), the mouse areas in panel pixels, and every variable and
// failure code the gauges have read or listed so far, with their controls and meanings. The
// state: the update, the speed, each of those variables' values and the failures active.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "live/module_watcher.h"

namespace panelsim {

class Panel;
struct PanelLayout;

struct PanelRun {
  bool paused = false;
  double speed = 1;
  long input = 0;  // the last input applied
  std::string message;
};

class PageJson {
 public:
  // Also takes note of the variables and failure codes the gauges now read and list, so that a
  // gauge off the panel for a while keeps its controls.
  std::string layout(Panel& panel, const PanelLayout& places, const std::vector<WatchedModule>& modules, int width,
                     int height, double rate);
  std::string state(Panel& panel, const PanelRun& run) const;

 private:
  std::string failure_meaning(Panel& panel, std::uint32_t code) const;

  std::set<std::uint32_t> tokens_, failures_;
  std::set<std::string> names_;
};

}  // namespace panelsim
