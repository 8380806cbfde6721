#include "live/recording.h"

#include <yaml-cpp/yaml.h>

#include "core/trace.h"

namespace panelsim {
namespace {

// The update at which the press at `index` ends.
long release_time(const std::vector<std::pair<long, PlanStep>>& events, std::size_t index, long updates) {
  for (std::size_t i = index + 1; i < events.size(); ++i) {
    const PlanStep& step = events[i].second;
    if (std::holds_alternative<ReleaseStep>(step) || std::holds_alternative<PressStep>(step)) return events[i].first;
  }
  return updates;
}

struct EventWriter {
  YAML::Emitter& out;
  const std::vector<std::pair<long, PlanStep>>& events;
  std::size_t index;
  long updates;

  void begin(long at) { out << YAML::Flow << YAML::BeginMap << YAML::Key << "at" << YAML::Value << at; }
  void operator()(const SetStep& s) {
    begin(events[index].first);
    out << YAML::Key << "set" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << s.token << YAML::Value
        << format_real(s.value) << YAML::EndMap << YAML::EndMap;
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
    out << YAML::Key << "click" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "gauge" << YAML::Value
        << s.gauge << YAML::Key << "x" << YAML::Value << s.x << YAML::Key << "y" << YAML::Value << s.y << YAML::Key
        << "hold" << YAML::Value << release_time(events, index, updates) - at << YAML::EndMap << YAML::EndMap;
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

std::string Recording::scenario(long updates) const {
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "rate" << YAML::Value << format_real(rate_);
  if (!panel_.empty()) {
    out << YAML::Key << "panel" << YAML::Value << YAML::DoubleQuoted << panel_;
    out << YAML::Key << "window" << YAML::Value << window_;
  } else {
    out << YAML::Key << "size" << YAML::Value << YAML::Flow << YAML::BeginSeq << width_ << height_ << YAML::EndSeq;
    out << YAML::Key << "gauges" << YAML::Value << YAML::BeginSeq;
    for (const PlanGauge& g : gauges_) {
      out << YAML::Flow << YAML::BeginMap << YAML::Key << "name" << YAML::Value << g.name << YAML::Key << "module"
          << YAML::Value << YAML::DoubleQuoted << g.module << YAML::Key << "at" << YAML::Value << YAML::Flow
          << YAML::BeginSeq << g.x << g.y << YAML::EndSeq << YAML::EndMap;
    }
    out << YAML::EndSeq;
  }
  bool any = false;
  for (const auto& event : events_) any = any || !std::holds_alternative<ReleaseStep>(event.second);
  if (any) {
    out << YAML::Key << "timeline" << YAML::Value << YAML::BeginSeq;
    for (std::size_t i = 0; i < events_.size(); ++i)
      std::visit(EventWriter{out, events_, i, updates}, events_[i].second);
    out << YAML::EndSeq;
  }
  out << YAML::Key << "updates" << YAML::Value << updates;
  out << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

}  // namespace panelsim
