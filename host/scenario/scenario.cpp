#include "scenario/scenario.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "core/excerpt.h"
#include "core/input_file.h"
#include "core/limits.h"
#include "core/numbers.h"
#include "core/trace.h"
#include "core/variable_names.h"
#include "core/variable_values.h"
#include "panel_cfg/panel_config.h"

namespace panelsim {
namespace {

std::string yaml_where(const std::string& file, const YAML::Mark& mark) {
  if (mark.is_null()) return file;
  return file + ":" + std::to_string(mark.line + 1) + ":" + std::to_string(mark.column + 1);
}

// Far deeper than any scenario (its deepest is a click inside an event inside the timeline):
// past this the text is refused before the YAML reader, which recurses, meets it.
constexpr int MaxNesting = 32;

// "" when no flow collection ([...] or {...}) in `text` is nested deeper than MaxNesting;
// otherwise "file:line:column: what". Quoted text and comments are passed over.
std::string nesting_fault(const std::string& text, const std::string& file) {
  int depth = 0, line = 1, column = 0;
  char quote = 0;
  bool comment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    ++column;
    if (c == '\n') {
      ++line, column = 0, comment = false;
      continue;
    }
    if (comment) continue;
    if (quote != 0) {
      if (c == '\\' && quote == '"')
        ++i, ++column;
      else if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '"' || c == '\'')
      quote = c;
    else if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
      comment = true;
    else if (c == '[' || c == '{') {
      if (++depth > MaxNesting) {
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": nested deeper than " +
               std::to_string(MaxNesting) + " levels: no scenario needs that many";
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return "";
}

// "" when `text` holds one YAML document; otherwise "file:line:1: what" at the '---' that starts
// a second (found in the text: the YAML reader takes its time over whatever follows it).
std::string second_document(const std::string& text, const std::string& file) {
  bool content = false;
  int line = 1;
  for (std::size_t at = 0; at < text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view row(text.data() + at, end - at);
    const bool marker = row.substr(0, 3) == "---" && (row.size() == 3 || row[3] == ' ' || row[3] == '\r');
    if (marker && content) {
      return file + ":" + std::to_string(line) +
             ":1: a second YAML document: a scenario is one (the lines from its '---' on are not read)";
    }
    const std::size_t first = row.find_first_not_of(" \t\r");
    if (!marker && first != std::string_view::npos && row[first] != '#') content = true;
    at = end + 1;
  }
  return "";
}

// A key given twice in one mapping (the YAML reader would keep one of them silently).
void refuse_duplicate_keys(const YAML::Node& node, const std::string& file) {
  if (node.IsMap()) {
    std::map<std::string, YAML::Mark> seen;
    for (const auto& pair : node) {
      if (pair.first.IsScalar()) {
        const auto [first, added] = seen.emplace(pair.first.Scalar(), pair.first.Mark());
        if (!added) {
          throw PlanError(yaml_where(file, pair.first.Mark()) + ": key '" + excerpt(pair.first.Scalar()) +
                          "' given twice in one mapping (first at line " + std::to_string(first->second.line + 1) +
                          ")");
        }
      }
      refuse_duplicate_keys(pair.second, file);
    }
  } else if (node.IsSequence()) {
    for (const YAML::Node& item : node) refuse_duplicate_keys(item, file);
  }
}

struct Event {
  long at;
  int order;
  PlanStep step;
  std::string origin;
};

// The keys each mapping of a scenario may hold, in the order a person writes them.
const std::vector<std::string> TopKeys = {"rate", "size",     "gauges",  "panel", "window",
                                          "set",  "timeline", "updates", "frames"};
const std::vector<std::string> GaugeKeys = {"name", "module", "gauge", "at"};
const std::vector<std::string> EventKeys = {"at", "set", "click", "fail", "brightness", "frame", "reload", "remove"};
const std::vector<std::string> ClickKeys = {"gauge", "x", "y", "hold"};

std::string listed(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& k : keys) text += (text.empty() ? "" : ", ") + k;
  return text;
}

class Compiler {
 public:
  explicit Compiler(std::string file) : file_(std::move(file)) {}

  Scenario compile(const YAML::Node& root) {
    if (!root.IsMap()) fail(root, "a scenario is a mapping (" + listed(TopKeys) + ")");
    keys(root, TopKeys, "a scenario");
    if (root["rate"]) rate_ = positive(root["rate"], "rate");
    Scenario scenario;
    scenario.plan.hold_delay = gauge::hold_delay_updates(rate_);
    if (const YAML::Node size = root["size"]) {
      const auto wh = pair(size, "size");
      if (wh.first <= 0 || wh.second <= 0) fail(size, "size: [width, height], both above 0");
      if (wh.first > MaxPictureSide || wh.second > MaxPictureSide) {
        fail(size, "size: " + std::to_string(wh.first) + " x " + std::to_string(wh.second) + " is past the " +
                       std::to_string(MaxPictureSide) + " pixels a side the host draws");
      }
      scenario.width = scenario.plan.width = wh.first;
      scenario.height = scenario.plan.height = wh.second;
    }
    if (root["panel"]) {
      panel_window(root, scenario);
    } else {
      if (root["window"]) fail(root["window"], "window: belongs with panel: PANEL_CFG");
      const YAML::Node gauges = root["gauges"];
      if (!gauges || !gauges.IsSequence() || gauges.size() == 0)
        fail(gauges ? gauges : root, "gauges: a list of at least one gauge");
      for (const YAML::Node& g : gauges) gauge(g, scenario.plan);
    }
    if (const YAML::Node set = root["set"]) variables(set, 0);
    if (const YAML::Node timeline = root["timeline"]) {
      if (!timeline.IsSequence()) fail(timeline, "timeline: a list of events");
      for (const YAML::Node& e : timeline) event(e, scenario.plan);
    }
    long total = 0;
    for (const Event& e : events_) total = std::max(total, e.at);
    if (const YAML::Node updates = root["updates"]) {
      total = time(updates, "updates");
      for (const Event& e : events_) {
        if (e.at > total) fail(updates, "updates: " + std::to_string(total) + " ends before the last event");
      }
    }
    if (const YAML::Node frames = root["frames"]) {
      const long every = time(frames, "frames");
      if (every <= 0) fail(frames, "frames: a positive number of updates");
      scenario.plan.frame_every = every;
      for (const auto& [label, node] : labels_) {
        if (rule_frame_at(label, every, total) > 0)
          fail(node, "frame label '" + excerpt(label) + "' is the label of the frame every " + std::to_string(every) +
                         " updates takes at that update");
      }
    }
    emit(scenario.plan, total);
    return scenario;
  }

 private:
  std::string where(const YAML::Node& node) const { return yaml_where(file_, node.Mark()); }

  [[noreturn]] void fail(const YAML::Node& node, const std::string& what) const {
    throw PlanError(where(node) + ": " + what);
  }

  // A mapping's keys must be among `allowed`.
  void keys(const YAML::Node& map, const std::vector<std::string>& allowed, const std::string& what) const {
    for (const auto& item : map) {
      const std::string key = item.first.IsScalar() ? item.first.Scalar() : "";
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        fail(item.first, "unknown key '" + excerpt(key) + "' in " + what + " (its keys: " + listed(allowed) + ")");
      }
    }
  }

  // A key of a mapping that must be there.
  YAML::Node required(const YAML::Node& map, const char* key, const char* what) const {
    const YAML::Node node = map[key];
    if (!node) fail(map, std::string(what) + " needs '" + key + "'");
    return node;
  }

  std::string scalar(const YAML::Node& node, const char* what) const {
    if (!node || !node.IsScalar()) fail(node, std::string(what) + ": a single value expected");
    return node.Scalar();
  }

  double number(const YAML::Node& node, const char* what) const {
    double v = 0;
    if (!parse_number(scalar(node, what), v))
      fail(node, std::string(what) + ": '" + excerpt(node.Scalar()) + "' is not a number");
    return v;
  }

  long integer(const YAML::Node& node, const char* what, long low, long high) const {
    const std::optional<long long> v = whole_number(number(node, what), low, high);
    if (!v) {
      fail(node, std::string(what) + ": " + excerpt(node.Scalar()) + " is not a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<long>(*v);
  }

  double positive(const YAML::Node& node, const char* what) const {
    const double v = number(node, what);
    if (!(v > 0)) fail(node, std::string(what) + ": must be above 0");
    return v;
  }

  std::pair<int, int> pair(const YAML::Node& node, const char* what) const {
    if (!node.IsSequence() || node.size() != 2) fail(node, std::string(what) + ": [x, y] expected");
    return {static_cast<int>(integer(node[0], what, -100000, 100000)),
            static_cast<int>(integer(node[1], what, -100000, 100000))};
  }

  // An update count, or seconds with an "s" ending at the scenario's rate.
  long time(const YAML::Node& node, const char* what) const {
    std::string text = scalar(node, what);
    if (!text.empty() && text.back() == 's') {
      text.pop_back();
      double seconds = 0;
      if (!parse_number(text, seconds) || !(seconds >= 0))
        fail(node, std::string(what) + ": '" + excerpt(node.Scalar()) + "' is not a time");
      const std::optional<long long> updates = whole_number(std::round(seconds * rate_), 0, MaxPlanUpdates);
      if (!updates) {
        fail(node, std::string(what) + ": '" + excerpt(node.Scalar()) + "' at " + format_real(rate_) +
                       " updates per second is more than " + std::to_string(MaxPlanUpdates) + " updates");
      }
      return static_cast<long>(*updates);
    }
    return integer(node, what, 0, MaxPlanUpdates);
  }

  static bool path_text(const std::string& s) {
    return !s.empty() && s.front() != ' ' && s.back() != ' ' &&
           std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < ' '; });
  }
  static bool word(const std::string& s) {
    return !s.empty() && std::none_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' ' || c == '#'; });
  }

  void gauge(const YAML::Node& node, Plan& plan) {
    if (!node.IsMap()) fail(node, "a gauge is {" + listed(GaugeKeys) + "}");
    keys(node, GaugeKeys, "a gauge");
    PlanGauge g;
    g.name = scalar(required(node, "name", "a gauge"), "gauge name");
    g.origin = where(node["module"] ? node["module"] : node);
    g.module = node["module"] ? scalar(node["module"], "module") : g.name;
    if (!word(g.name)) fail(node["name"], "gauge name '" + excerpt(g.name) + "' must be one word");
    if (!path_text(g.module)) {
      fail(node["module"], "module '" + excerpt(g.module, LineShown) +
                               "' must be a file name or path that neither begins nor ends with a space");
    }
    if (node["gauge"]) {
      g.gauge = scalar(node["gauge"], "gauge");
      if (!path_text(g.gauge)) {
        fail(node["gauge"],
             "gauge '" + excerpt(g.gauge) +
                 "' must be the name in the module's gauge header, neither beginning nor ending with a space");
      }
    }
    if (node["at"]) std::tie(g.x, g.y) = pair(node["at"], "at");
    for (const PlanGauge& other : plan.gauges) {
      if (other.name == g.name) fail(node, "gauge " + excerpt(g.name) + " named twice");
    }
    plan.gauges.push_back(g);
  }

  // The gauges of a panel.cfg window, named by their keys; their modules are found when it runs.
  void panel_window(const YAML::Node& root, Scenario& scenario) {
    if (root["gauges"]) fail(root["gauges"], "gauges: and panel: exclude each other; the panel.cfg places the gauges");
    namespace fs = std::filesystem;
    const std::string panel = scalar(root["panel"], "panel");
    if (!path_text(panel)) {
      fail(root["panel"], "panel '" + excerpt(panel, LineShown) +
                              "' must be a file name or path that neither begins nor ends with a space");
    }
    const fs::path written = panel;
    scenario.panel = (written.is_absolute() ? written : fs::path(file_).parent_path() / written).string();
    if (root["window"]) scenario.window = static_cast<int>(integer(root["window"], "window", 0, 99));
    PanelConfig config;
    try {
      config = load_panel_config(scenario.panel);
    } catch (const PanelConfigError& e) {
      fail(root["panel"], e.what());
    }
    const PanelWindow* window = config.window(scenario.window);
    if (!window || window->gauges.empty()) {
      fail(root["window"] ? root["window"] : root["panel"], scenario.panel + " has no gauges in a [Window" +
                                                                (scenario.window < 10 ? "0" : "") +
                                                                std::to_string(scenario.window) + "] section");
    }
    for (const PanelGaugeLine& g : window->gauges) {
      scenario.plan.gauges.push_back({g.key(), g.module, g.x, g.y, where(root["panel"]), g.gauge});
    }
  }

  void variables(const YAML::Node& node, long at) {
    if (!node.IsMap()) fail(node, "set: a mapping of token or name to value");
    for (const auto& item : node) {
      const std::string key = scalar(item.first, "variable");
      if (!word(key)) fail(item.first, "variable name '" + excerpt(key) + "' must be one word");
      try {
        add(at, setting_step(key, number(item.second, "value")), 0, where(item.first));
      } catch (const std::invalid_argument& e) {
        fail(item.first, e.what());
      }
    }
  }

  void event(const YAML::Node& node, const Plan& plan) {
    if (!node.IsMap() || !node["at"])
      fail(node, "an event is {at: N, and one of set, click, fail, brightness, frame, reload, remove}");
    keys(node, EventKeys, "an event");
    const long at = time(node["at"], "at");
    int actions = 0;
    for (const auto& item : node) {
      const std::string key = item.first.as<std::string>();
      const YAML::Node& value = item.second;
      if (key == "at") continue;
      ++actions;
      if (key == "set") {
        variables(value, at);
      } else if (key == "click") {
        if (!value.IsMap()) fail(value, "click: {gauge, x, y, hold}");
        keys(value, ClickKeys, "a click");
        PressStep p;
        p.gauge = scalar(required(value, "gauge", "a click"), "click gauge");
        if (!has_gauge(plan, p.gauge)) fail(value["gauge"], unknown_gauge(plan, "click on", p.gauge));
        p.x = static_cast<int>(integer(required(value, "x", "a click"), "x", -100000, 100000));
        p.y = static_cast<int>(integer(required(value, "y", "a click"), "y", -100000, 100000));
        const long hold = value["hold"] ? time(value["hold"], "hold") : 0;
        if (at + hold > MaxPlanUpdates) {
          fail(value["hold"], "hold: the press ends past " + std::to_string(MaxPlanUpdates) + " updates");
        }
        add(at, p, 0, where(value));
        add(at + hold, ReleaseStep{}, hold == 0 ? 0 : -1);
      } else if (key == "fail") {
        if (!value.IsMap()) fail(value, "fail: {CODE: on|off}");
        for (const auto& f : value) {
          const auto code = static_cast<std::uint32_t>(integer(f.first, "failure code", 1, 0xFFFFFFFFL));
          const std::string state = f.second.IsScalar() ? f.second.Scalar() : "";
          // YAML reads a bare on/off as a word here; true/false are accepted too.
          if (state == "on" || state == "true") {
            add(at, FailStep{code, true}, 0, where(f.first));
          } else if (state == "off" || state == "false") {
            add(at, FailStep{code, false}, 0, where(f.first));
          } else {
            fail(f.second, "failure state must be on or off");
          }
        }
      } else if (key == "brightness") {
        const double b = number(value, "brightness");
        if (!(b >= 0 && b <= 1)) fail(value, "brightness: 0 to 1");
        add(at, BrightnessStep{b});
      } else if (key == "reload") {
        const std::string gauge = scalar(value, "reload gauge");
        if (!has_gauge(plan, gauge)) fail(value, unknown_gauge(plan, "reload of", gauge));
        add(at, ReloadStep{gauge}, 0, where(value));
      } else if (key == "remove") {
        const std::string gauge = scalar(value, "remove gauge");
        if (!has_gauge(plan, gauge)) fail(value, unknown_gauge(plan, "remove of", gauge));
        add(at, RemoveStep{gauge}, 0, where(value));
      } else if (key == "frame") {
        const std::string label = scalar(value, "frame");
        if (!word(label) || label.find('/') != std::string::npos)
          fail(value, "frame label '" + excerpt(label) + "' must be one word");
        if (!labels_.emplace(label, value).second) {
          fail(value, "frame label '" + excerpt(label) + "' is used twice: one picture would overwrite the other");
        }
        add(at, FrameStep{label});
      } else {
        fail(item.first, "unknown key '" + excerpt(key) + "' in an event (its keys: " + listed(EventKeys) + ")");
      }
    }
    if (actions == 0) fail(node, "the event does nothing");
  }

  // Phase -1 comes before the other events of its time: a hold ends before a new press.
  void add(long at, PlanStep step, int phase = 0, std::string origin = {}) {
    events_.push_back({at, phase * 1000000 + next_++, std::move(step), std::move(origin)});
  }

  void emit(Plan& plan, long total) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    long done = 0;
    for (Event& e : events_) {
      if (e.at > done) {
        plan.steps.push_back(UpdateStep{e.at - done});
        done = e.at;
      }
      plan.steps.push_back(std::move(e.step));
      plan.origins.resize(plan.steps.size());
      plan.origins.back() = std::move(e.origin);
    }
    if (total > done) plan.steps.push_back(UpdateStep{total - done});
  }

  std::string file_;
  std::map<std::string, YAML::Node> labels_;  // of the timeline's frames
  double rate_ = 18;
  std::vector<Event> events_;
  int next_ = 0;
};

}  // namespace

PlanStep setting_step(const std::string& variable, double value) {
  double number = 0;
  std::uint32_t token = 0;
  if (parse_number(variable, number)) {
    const std::optional<long long> whole = whole_number(number, 1, 0xFFFFFFFFLL);
    if (!whole) throw std::invalid_argument("'" + excerpt(variable) + "' is not a variable token (1 to 4294967295)");
    token = static_cast<std::uint32_t>(*whole);
  } else if (const gauge::HostVariable* known = host_variable_named(variable)) {
    // By name, in the variable's unit.
    if (auto problem = unit_value_problem(*known, value)) throw std::invalid_argument(*problem);
    return SetStep{known->token, host_value(*known, value)};
  } else {
    if (auto problem = named_value_problem(variable, value)) throw std::invalid_argument(*problem);
    return NamedStep{variable, static_cast<std::int32_t>(*whole_number(value, INT32_MIN, INT32_MAX))};
  }
  if (auto problem = token_value_problem(token, value)) throw std::invalid_argument(*problem);
  return SetStep{token, value};
}

Scenario parse_scenario(const std::string& text, const std::string& file) {
  if (const std::string fault = nesting_fault(text, file); !fault.empty()) throw PlanError(fault);
  YAML::Node root;
  try {
    if (const std::string fault = second_document(text, file); !fault.empty()) throw PlanError(fault);
    root = YAML::Load(text);
    refuse_duplicate_keys(root, file);
  } catch (const YAML::Exception& e) {
    throw PlanError(yaml_where(file, e.mark) + ": " + e.msg);
  }
  try {
    return Compiler(file).compile(root);
  } catch (const YAML::Exception& e) {
    throw PlanError(yaml_where(file, e.mark) + ": " + e.msg);
  }
}

Scenario load_scenario(const std::string& path) {
  std::string text;
  try {
    text = read_input_file(path, "the scenario");
  } catch (const std::runtime_error& e) {
    throw PlanError(e.what());
  }
  return parse_scenario(text, path);
}

}  // namespace panelsim
