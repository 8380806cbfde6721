#include "live/module_files.h"

#include <algorithm>
#include <filesystem>

#include "core/module_check.h"
#include "core/panel.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;

// One word, as a scenario's gauge names are: blanks, control bytes and # become _.
std::string word_of(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '#') c = '_';
  }
  return name.empty() ? "gauge" : name;
}

std::string unique_name(const std::string& wanted, const std::vector<LiveGauge>& taken) {
  std::string name = wanted;
  const auto used = [&](const LiveGauge& g) { return g.name == name; };
  for (int n = 2; std::any_of(taken.begin(), taken.end(), used); ++n) name = wanted + "_" + std::to_string(n);
  return name;
}

}  // namespace

std::vector<LiveGauge> gauges_side_by_side(const std::vector<std::string>& paths, const ModuleOpener& opener) {
  std::vector<LiveGauge> gauges;
  int x = 0;
  for (const std::string& path : paths) {
    // A panel of its own for each file, so that a file given twice is measured twice.
    Trace trace;
    Panel measure(trace);
    measure.set_opener(opener);
    const std::vector<std::string> held = measure.add_gauge("0", path).description().module_gauges;
    for (std::size_t i = 0; i < held.size(); ++i) {
      // A name equal to an earlier one but for case finds that one, in the simulator as here.
      const auto earlier = [&](const std::string& h) { return same_gauge_name(h, held[i]); };
      if (std::any_of(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(i), earlier)) continue;
      const PanelGauge& g =
          i == 0 ? *measure.gauges().front() : measure.add_gauge(std::to_string(i), path, {}, held[i]);
      const bool several = held.size() > 1;
      const std::string name = several ? word_of(held[i]) : fs::path(path).stem().string();
      gauges.push_back({unique_name(name, gauges), path, x, 0, several ? held[i] : std::string()});
      x += g.width() + GaugeGap;
    }
  }
  return gauges;
}

}  // namespace panelsim
