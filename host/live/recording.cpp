/*
 * Turns the stored steps of a session into the YAML text of a scenario. The gauges come first,
 * either as a panel file with its window or as a size and a gauge list, then the timeline, then
 * the update count and frame interval. Each stored step is visited by an EventWriter, which sees
 * the whole event list because a press can be written only once its end is known. Paths are made
 * relative to the target folder, so the text fits only a file placed there.
 */
#include "live/recording.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/module_search.h"
#include "core/trace.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;

// A module as the recording names it: by name when the module folders find this very file by
// it, else by its path from the recording's folder.
std::string module_as_written(const std::string& path, const std::string& folder,
                              const std::vector<std::string>& module_dirs) {
  // With an error code, a file that can't be examined counts as a different one instead of
  // throwing, and the module is then written by path.
  std::error_code ec;
  const std::string name = fs::path(path).stem().string();
  const std::string found = find_module(name, module_dirs);
  if (!found.empty() && fs::equivalent(found, path, ec)) return name;
  // The comparison is of path text alone, without resolving links. It gives an empty path when the
  // two share no root, and then the absolute path is written.
  const fs::path relative = fs::absolute(path).lexically_relative(fs::absolute(folder));
  return relative.empty() ? fs::absolute(path).string() : relative.generic_string();
}

// The update at which the press at `index` ends.
long release_time(const std::vector<std::pair<long, PlanStep>>& events, std::size_t index, long updates) {
  // Other inputs in between don't end a press: with a press at 10, a set at 12 and a release at
  // 15, the result is 15. A second press ends the first just as a release does.
  for (std::size_t i = index + 1; i < events.size(); ++i) {
    const PlanStep& step = events[i].second;
    if (std::holds_alternative<ReleaseStep>(step) || std::holds_alternative<PressStep>(step)) return events[i].first;
  }
  return updates;
}

// A frequency code as its four BCD digits read: 0x0800 for 108.00 MHz.
std::string code_hex(std::uint32_t code) {
  // Short codes are padded to four digits, and the largest 32-bit value takes eight, which still
  // fits the buffer.
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", code);
  return text;
}

// Writes one event as one flow map in the open timeline sequence. It holds references, so it must
// not outlive the emitter or the events. `begin` opens the map and writes its `at`; each overload
// that calls it must close that map, and any inner one, or the rest of the document ends up nested
// inside.
struct EventWriter {
  YAML::Emitter& out;
  const std::vector<std::pair<long, PlanStep>>& events;
  std::size_t index;
  long updates;

  void begin(long at) { out << YAML::Flow << YAML::BeginMap << YAML::Key << "at" << YAML::Value << at; }
  void operator()(const SetStep& s) {
    begin(events[index].first);
    const gauge::HostVariable* v = gauge::find_host_variable(s.token);
    // The range is tested before the cast, since converting a double outside it is undefined. Only
    // whole values pass: 4464 becomes 0x1170, while 4464.5 or a negative value is written as a
    // plain real.
    const bool code = v != nullptr && v->frequency_code && s.value >= 0 && s.value <= 0xFFFFFFFF &&
                      s.value == static_cast<double>(static_cast<std::uint32_t>(s.value));
    out << YAML::Key << "set" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << s.token << YAML::Value
        << (code ? code_hex(static_cast<std::uint32_t>(s.value)) : format_real(s.value)) << YAML::EndMap
        << YAML::EndMap;
  }
  void operator()(const NamedStep& s) {
    begin(events[index].first);
    out << YAML::Key << "set" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << s.name << YAML::Value
        << s.value << YAML::EndMap << YAML::EndMap;
  }
  void operator()(const FailStep& s) {
    begin(events[index].first);
    out << YAML::Key << "fail" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << s.code << YAML::Value
        << (s.active ? "on" : "off") << YAML::EndMap << YAML::EndMap;
  }
  void operator()(const BrightnessStep& s) {
    begin(events[index].first);
    out << YAML::Key << "brightness" << YAML::Value << format_real(s.value) << YAML::EndMap;
  }
  void operator()(const PressStep& s) {
    const long at = events[index].first;
    begin(at);
    // A press at 40 released at 46 gives a hold of 6; never released in a session of 100 updates,
    // it gives 60.
    const long hold = release_time(events, index, updates) - at;
    out << YAML::Key << "click" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "gauge" << YAML::Value
        << s.gauge << YAML::Key << "x" << YAML::Value << s.x << YAML::Key << "y" << YAML::Value << s.y;
    if (hold > 0) out << YAML::Key << "hold" << YAML::Value << hold;  // a click within one update has none
    out << YAML::EndMap << YAML::EndMap;
  }
  void operator()(const ReloadStep& s) {
    begin(events[index].first);
    out << YAML::Key << "reload" << YAML::Value << s.gauge << YAML::EndMap;
  }
  void operator()(const RemoveStep& s) {
    begin(events[index].first);
    out << YAML::Key << "remove" << YAML::Value << s.gauge << YAML::EndMap;
  }
  // Releases are written with their press; the rest are not inputs.
  void operator()(const ReleaseStep&) {}
  void operator()(const UpdateStep&) {}
  void operator()(const FrameStep&) {}
};

}  // namespace

std::string Recording::scenario(long updates, const std::string& folder) const {
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "rate" << YAML::Value << format_real(rate_);
  if (!panel_.empty()) {
    // The panel file follows the same rule as a module path, except that with no relative form it
    // is written as it was given.
    const fs::path relative = fs::absolute(panel_).lexically_relative(fs::absolute(folder));
    out << YAML::Key << "panel" << YAML::Value << YAML::DoubleQuoted
        << (relative.empty() ? panel_ : relative.generic_string());
    out << YAML::Key << "window" << YAML::Value << window_;
  } else {
    out << YAML::Key << "size" << YAML::Value << YAML::Flow << YAML::BeginSeq << width_ << height_ << YAML::EndSeq;
    out << YAML::Key << "gauges" << YAML::Value << YAML::BeginSeq;
    for (const PlanGauge& g : gauges_) {
      out << YAML::Flow << YAML::BeginMap << YAML::Key << "name" << YAML::Value << g.name << YAML::Key << "module"
          << YAML::Value << YAML::DoubleQuoted << module_as_written(g.module, folder, module_dirs_);
      // A gauge name is written only when one was chosen within the module.
      if (!g.gauge.empty()) out << YAML::Key << "gauge" << YAML::Value << YAML::DoubleQuoted << g.gauge;
      out << YAML::Key << "at" << YAML::Value << YAML::Flow << YAML::BeginSeq << g.x << g.y << YAML::EndSeq
          << YAML::EndMap;
    }
    out << YAML::EndSeq;
  }
  // A release writes nothing by itself, so a session with only releases gets no timeline key
  // rather than an empty sequence.
  bool any = false;
  for (const auto& event : events_) any = any || !std::holds_alternative<ReleaseStep>(event.second);
  if (any) {
    out << YAML::Key << "timeline" << YAML::Value << YAML::BeginSeq;
    for (std::size_t i = 0; i < events_.size(); ++i)
      std::visit(EventWriter{out, events_, i, updates}, events_[i].second);
    out << YAML::EndSeq;
  }
  // The interval that follows is in updates and at least 1: a rate of 18 gives 18, while 0.4 would
  // round to 0.
  out << YAML::Key << "updates" << YAML::Value << updates;
  // A picture a second, so that a replay shows the session.
  out << YAML::Key << "frames" << YAML::Value << std::max(1L, std::lround(rate_));
  out << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

}  // namespace panelsim
