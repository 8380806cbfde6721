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
  // Whether the layout may differ from the one formed last for the same gauges: what running
  // gauges change of it (their places, mouse areas and the variables they bind) or the panel's
  // size. A gauge that comes, goes or faults is the caller's to tell. Far cheaper than forming
  // the layout, which a big panel would otherwise do five times a second to find it unchanged.
  bool layout_changed(Panel& panel, const PanelLayout& places, int width, int height) const;
  std::string state(Panel& panel, const PanelRun& run) const;

 private:
  std::string failure_meaning(Panel& panel, std::uint32_t code) const;
  static std::string running_facts(Panel& panel, const PanelLayout& places, int width, int height);

  std::string formed_from_;  // the running facts of the layout formed last

  std::set<std::uint32_t> tokens_, failures_;
  std::set<std::string> names_;
};

}  // namespace panelsim
