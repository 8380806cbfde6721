#include "scenario/scenario.h"

#include <yaml-cpp/exceptions.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <queue>
#include <set>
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
#include "scenario/event_order.h"
#include "scenario/timeline_index.h"
#include "scenario/yaml_tree.h"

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
std::string nesting_fault(std::istream& in, const std::string& file) {
  int depth = 0, line = 1, column = 0;
  char quote = 0;
  bool comment = false;
  bool first = true;
  char before = 0;
  for (char c; in.get(c); before = c, first = false) {
    ++column;
    if (c == '\n') {
      ++line, column = 0, comment = false;
      continue;
    }
    if (comment) continue;
    if (quote != 0) {
      if (c == '\\' && quote == '"') {
        if (!in.get(c)) break;  // the escaped byte, passed over
        ++column;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'')
      quote = c;
    else if (c == '#' && (first || before == ' ' || before == '\t'))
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

// "" when `in` holds one YAML document; otherwise "file:line:1: what" at the '---' that starts
// a second (found in the text: the YAML reader takes its time over whatever follows it).
std::string second_document(std::istream& in, const std::string& file) {
  bool content = false;
  int line = 1;
  for (std::string row; std::getline(in, row); ++line) {
    const bool marker = row.compare(0, 3, "---") == 0 && (row.size() == 3 || row[3] == ' ' || row[3] == '\r');
    if (marker && content) {
      return file + ":" + std::to_string(line) +
             ":1: a second YAML document: a scenario is one (the lines from its '---' on are not read)";
    }
    const std::size_t first = row.find_first_not_of(" \t\r");
    if (!marker && first != std::string::npos && row[first] != '#') content = true;
  }
  return "";
}

std::string second_document(const std::string& text, const std::string& file) {
  std::istringstream in(text);
  return second_document(in, file);
}

std::string nesting_fault(const std::string& text, const std::string& file) {
  std::istringstream in(text);
  return nesting_fault(in, file);
}

// A key given twice in one mapping (the YAML reader would keep one of them silently). A node
// that aliases repeat is looked at once: aliases of aliases repeat it a power of the file's
// length times.
void refuse_duplicate_keys(const YamlNode& node, const std::string& file, std::set<const void*>& walked) {
  if ((!node.IsMap() && !node.IsSequence()) || !walked.insert(node.identity()).second) return;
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
      refuse_duplicate_keys(pair.second, file, walked);
    }
  } else {
    for (const YamlNode& item : node) refuse_duplicate_keys(item, file, walked);
  }
}

void refuse_duplicate_keys(const YamlNode& node, const std::string& file) {
  std::set<const void*> walked;
  refuse_duplicate_keys(node, file, walked);
}

struct Event : EventPlace {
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

  Scenario compile(const YamlNode& root) {
    Scenario scenario = head(root);
    if (const YamlNode timeline = root["timeline"]) {
      if (!timeline.IsSequence()) fail(timeline, "timeline: a list of events");
      for (const YamlNode& e : timeline) event(e, scenario.plan);
    }
    tail(root, scenario);
    emit(scenario.plan, total_);
    return scenario;
  }

  // All but the timeline's events: the top-level keys before them.
  Scenario head(const YamlNode& root) {
    if (!root.IsMap()) fail(root, "a scenario is a mapping (" + listed(TopKeys) + ")");
    keys(root, TopKeys, "a scenario");
    if (root["rate"]) rate_ = positive(root["rate"], "rate");
    Scenario scenario;
    scenario.plan.hold_delay = gauge::hold_delay_updates(rate_);
    if (const YamlNode size = root["size"]) {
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
      const YamlNode gauges = root["gauges"];
      if (!gauges || !gauges.IsSequence() || gauges.size() == 0)
        fail(gauges ? gauges : root, "gauges: a list of at least one gauge");
      for (const YamlNode& g : gauges) gauge(g, scenario.plan);
    }
    if (const YamlNode set = root["set"]) variables(set, 0);
    return scenario;
  }

  // After the timeline's events: the updates in all, the frames rule.
  void tail(const YamlNode& root, Scenario& scenario) {
    long total = last_;
    if (const YamlNode updates = root["updates"]) {
      total = time(updates, "updates");
      if (last_ > total) fail(updates, "updates: " + std::to_string(total) + " ends before the last event");
    }
    if (const YamlNode frames = root["frames"]) {
      const long every = time(frames, "frames");
      if (every <= 0) fail(frames, "frames: a positive number of updates");
      scenario.plan.frame_every = every;
      for (const auto& [label, mark] : labels_) {
        if (rule_frame_at(label, every, total) > 0)
          fail_at(mark, "frame label '" + excerpt(label) + "' is the label of the frame every " +
                            std::to_string(every) + " updates takes at that update");
      }
    }
    total_ = total;
  }

  // For a timeline compiled one event at a time: each event's node is read from a piece of
  // the file that starts `lines` lines into it.
  void lines_before(int lines) { line_offset_ = lines; }
  std::vector<Event> take_events() { return std::exchange(events_, {}); }
  long total() const { return total_; }
  long labelled_frames() const { return static_cast<long>(labels_.size()); }
  // An event's time (the event checked already).
  long time_of(const YamlNode& event) const { return time(event["at"], "at"); }

 private:
  YAML::Mark shifted(YAML::Mark mark) const {
    if (!mark.is_null()) mark.line += line_offset_;
    return mark;
  }
  std::string where(const YamlNode& node) const { return yaml_where(file_, shifted(node.Mark())); }

  [[noreturn]] void fail(const YamlNode& node, const std::string& what) const {
    throw PlanError(where(node) + ": " + what);
  }
  [[noreturn]] void fail_at(const YAML::Mark& mark, const std::string& what) const {
    throw PlanError(yaml_where(file_, mark) + ": " + what);
  }

  // A mapping's keys must be among `allowed`.
  void keys(const YamlNode& map, const std::vector<std::string>& allowed, const std::string& what) const {
    for (const auto& item : map) {
      const std::string key = item.first.IsScalar() ? item.first.Scalar() : "";
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        fail(item.first, "unknown key '" + excerpt(key) + "' in " + what + " (its keys: " + listed(allowed) + ")");
      }
    }
  }

  // A key of a mapping that must be there.
  YamlNode required(const YamlNode& map, const char* key, const char* what) const {
    const YamlNode node = map[key];
    if (!node) fail(map, std::string(what) + " needs '" + key + "'");
    return node;
  }

  std::string scalar(const YamlNode& node, const char* what) const {
    if (!node || !node.IsScalar()) fail(node, std::string(what) + ": a single value expected");
    return node.Scalar();
  }

  double number(const YamlNode& node, const char* what) const {
    double v = 0;
    if (!parse_number(scalar(node, what), v))
      fail(node, std::string(what) + ": '" + excerpt(node.Scalar()) + "' is not a number");
    return v;
  }

  long integer(const YamlNode& node, const char* what, long low, long high) const {
    const std::optional<long long> v = whole_number(number(node, what), low, high);
    if (!v) {
      fail(node, std::string(what) + ": " + excerpt(node.Scalar()) + " is not a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<long>(*v);
  }

  double positive(const YamlNode& node, const char* what) const {
    const double v = number(node, what);
    if (!(v > 0)) fail(node, std::string(what) + ": must be above 0");
    return v;
  }

  std::pair<int, int> pair(const YamlNode& node, const char* what) const {
    if (!node.IsSequence() || node.size() != 2) fail(node, std::string(what) + ": [x, y] expected");
    return {static_cast<int>(integer(node[0], what, -100000, 100000)),
            static_cast<int>(integer(node[1], what, -100000, 100000))};
  }

  // An update count, or seconds with an "s" ending at the scenario's rate.
  long time(const YamlNode& node, const char* what) const {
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

  void gauge(const YamlNode& node, Plan& plan) {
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
      g.gauge_origin = where(node["gauge"]);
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
  void panel_window(const YamlNode& root, Scenario& scenario) {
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

  void variables(const YamlNode& node, long at) {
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

  // One event of the timeline, its steps added to the events.
 public:
  void event(const YamlNode& node, const Plan& plan) {
    if (!node.IsMap() || !node["at"])
      fail(node, "an event is {at: N, and one of set, click, fail, brightness, frame, reload, remove}");
    keys(node, EventKeys, "an event");
    const long at = time(node["at"], "at");
    int actions = 0;
    for (const auto& item : node) {
      const std::string key = item.first.Scalar();
      const YamlNode& value = item.second;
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
        const auto most_held = static_cast<long>(std::min<double>(std::round(MaxHoldSeconds * rate_), MaxPlanUpdates));
        if (hold > most_held) {
          fail(value["hold"], "hold: " + std::to_string(hold) + " updates is past the " +
                                  std::to_string(MaxHoldSeconds) + " s a press may be held (" +
                                  std::to_string(most_held) + " updates at " + format_real(rate_) + " per second)");
        }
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
        if (!labels_.emplace(label, shifted(value.Mark())).second) {
          fail(value, "frame label '" + excerpt(label) + "' is used twice: one picture would overwrite the other");
        }
        add(at, FrameStep{label});
      } else {
        fail(item.first, "unknown key '" + excerpt(key) + "' in an event (its keys: " + listed(EventKeys) + ")");
      }
    }
    if (actions == 0) fail(node, "the event does nothing");
  }

 private:
  void add(long at, PlanStep step, int phase = 0, std::string origin = {}) {
    events_.push_back({{at, phase, next_++}, std::move(step), std::move(origin)});
    last_ = std::max(last_, at);
  }

  void emit(Plan& plan, long total) {
    std::sort(events_.begin(), events_.end(), earlier);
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
  std::map<std::string, YAML::Mark> labels_;  // of the timeline's frames
  double rate_ = 18;
  std::vector<Event> events_;
  long next_ = 0;
  long last_ = 0;   // the time of the last event
  long total_ = 0;  // updates in all
  int line_offset_ = 0;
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
  YamlDocument document;
  YamlNode root;
  try {
    if (const std::string fault = second_document(text, file); !fault.empty()) throw PlanError(fault);
    document = load_yaml(text);
    root = document.root();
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

namespace {

// A timeline event of a scenario file, by its time (at most MaxPlanUpdates).
using TimedEvent = TimelineIndex::Item;

std::string read_bytes(std::istream& in, std::int64_t pos, std::int64_t length) {
  std::string text(static_cast<std::size_t>(std::max<std::int64_t>(0, length)), '\0');
  in.clear();
  in.seekg(pos);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// An event's text as a document of its own, at its own columns. All but the last end where the
// next one's "-" begins, which is left out.
YamlDocument load_event(std::istream& in, const TimedEvent& event, bool last) {
  std::string text = read_bytes(in, event.pos, event.length);
  if (!last) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (!text.empty() && text.back() == '-') text.pop_back();
  }
  return load_yaml(std::string(static_cast<std::size_t>(event.column), ' ') + text);
}

// What a stream of the scenario's steps starts from: the compiler as it stood after the keys
// before the timeline, and the timeline's events in the order they happen.
struct CompiledTimeline {
  std::string path;
  Compiler compiler;
  Plan gauges;  // the plan's gauges, which the events name
  std::vector<TimedEvent> events;
  std::int64_t last_written = 0;  // where the timeline's last event begins
  long total = 0;                 // updates in all
  FileStamp stamp;                // the file as it was checked
};

// The steps of a scenario, each event read from the file again and compiled when its time
// comes; only the releases of held clicks wait.
class ScenarioSteps final : public StepStream {
 public:
  explicit ScenarioSteps(std::shared_ptr<const CompiledTimeline> timeline)
      : timeline_(std::move(timeline)), compiler_(timeline_->compiler), in_(timeline_->path, std::ios::binary) {
    if (!in_) throw PlanError(timeline_->path + ": cannot read the scenario: " + std::strerror(errno));
    still_as_checked();
    for (Event& e : compiler_.take_events()) ready_.push_back(std::move(e));  // the top-level set
  }

  bool next(PlanStep& step, std::string& origin) override {
    if (ready_.empty()) refill();
    if (ready_.empty()) {
      const long total = timeline_->total;
      if (total <= done_) return false;
      step = UpdateStep{total - done_};
      done_ = total;
      origin.clear();
      return true;
    }
    Event& e = ready_.front();
    if (e.at > done_) {
      step = UpdateStep{e.at - done_};
      done_ = e.at;
      origin.clear();
      return true;
    }
    step = std::move(e.step);
    origin = std::move(e.origin);
    ready_.pop_front();
    return true;
  }

 private:
  // The events of the next time: the held releases that end then, before the events written
  // for that time (in the order written).
  void refill() {
    const std::vector<TimedEvent>& events = timeline_->events;
    const long item_at = next_ < events.size() ? events[next_].at : MaxPlanUpdates + 1;
    if (!waiting_.empty() && waiting_.top().at <= item_at) {
      const long at = waiting_.top().at;
      while (!waiting_.empty() && waiting_.top().at == at) {
        ready_.push_back(waiting_.top());
        waiting_.pop();
      }
      return;
    }
    if (next_ >= events.size()) return;
    const TimedEvent& item = events[next_++];
    still_as_checked();
    compiler_.lines_before(item.line);
    compiler_.event(load_event(in_, item, item.pos == timeline_->last_written).root(), timeline_->gauges);
    for (Event& e : compiler_.take_events()) {
      e.order = item.pos;  // releases held past this time keep the order the events were written in
      if (e.at > item.at) {
        waiting_.push(std::move(e));
      } else {
        ready_.push_back(std::move(e));
      }
    }
  }
  struct Later {
    bool operator()(const Event& a, const Event& b) const { return earlier(b, a); }
  };
  // An event read at the place it had in another text would be one never checked.
  void still_as_checked() const {
    if (file_stamp(timeline_->path) != timeline_->stamp)
      throw PlanError(changed_after_reading(timeline_->path, "scenario"));
  }

  std::shared_ptr<const CompiledTimeline> timeline_;
  Compiler compiler_;
  std::ifstream in_;
  std::size_t next_ = 0;
  long done_ = 0;  // updates given
  std::deque<Event> ready_;
  std::priority_queue<Event, std::vector<Event>, Later> waiting_;
};

// A timeline's events checked in the order written (their times filled in): the compiler as it
// stood after the keys before the timeline, and the one that checked the events.
struct CheckedTimeline {
  Compiler compiler, checking;
  Scenario scenario;
  Plan gauges;  // the plan's gauges, which the events name
};

CheckedTimeline headed(const std::string& path, const YamlNode& root) {
  refuse_duplicate_keys(root, path);
  CheckedTimeline checked{Compiler(path), Compiler(path), {}, {}};
  checked.scenario = checked.compiler.head(root);
  checked.gauges.gauges = checked.scenario.plan.gauges;
  checked.checking = checked.compiler;
  checked.checking.take_events();
  return checked;
}

// The event checked, its time filled in.
void check_event(CheckedTimeline& checked, TimedEvent& item, const YamlNode& event) {
  checked.checking.event(event, checked.gauges);
  item.at = static_cast<std::int32_t>(checked.checking.time_of(event));
  checked.checking.take_events();
}

// The events checked as the file is first read, against the keys before the timeline. What it
// finds holds when it met no fault and nothing after the timeline changes what those keys
// compile to; otherwise the events are checked again from the file (check_again), whose
// messages, the whole reader's, are the ones given.
class FirstReadCheck {
 public:
  explicit FirstReadCheck(std::string path) : path_(std::move(path)) {}

  void event(TimedEvent& item, const YamlNode& event, const YamlNode& scenario) {
    if (failed_) return;
    try {
      if (!checked_) checked_ = headed(path_, scenario);
      refuse_duplicate_keys(event, path_);
      check_event(*checked_, item, event);
      ++events_;
    } catch (const PlanError&) {
      failed_ = true;
    }
  }

  // The check, when it holds for the whole scenario.
  std::optional<CheckedTimeline> result(const TimelineRead& read) {
    if (failed_ || !checked_ || events_ != read.index.items.size()) return std::nullopt;
    for (const std::string& key : read.index.keys_after) {
      if (key != "updates" && key != "frames") return std::nullopt;
    }
    try {
      refuse_duplicate_keys(read.outside.root(), path_);
    } catch (const PlanError&) {
      return std::nullopt;
    }
    return std::move(checked_);
  }

 private:
  std::string path_;
  std::optional<CheckedTimeline> checked_;
  std::size_t events_ = 0;
  bool failed_ = false;
};

// The events checked as the whole reader checks them, each read again from the file; none when
// that reader must say what is wrong.
std::optional<CheckedTimeline> check_again(const std::string& path, std::istream& in, TimelineRead& read) {
  CheckedTimeline checked = headed(path, read.outside.root());
  std::vector<TimedEvent>& items = read.index.items;
  for (TimedEvent& item : items) {
    const YamlDocument event = load_event(in, item, &item == &items.back());
    try {
      refuse_duplicate_keys(event.root(), path);
    } catch (const PlanError&) {
      return std::nullopt;  // the whole reader names the line in the file
    }
    checked.checking.lines_before(item.line);
    check_event(checked, item, event.root());
  }
  return checked;
}

Scenario stream_indexed(const std::string& path, std::istream& in, TimelineRead& read, FirstReadCheck& first,
                        const FileStamp& stamp) {
  if (read.index.huge_event) return load_scenario(path);  // one event of 2 GB: not worth a stream
  std::optional<CheckedTimeline> checked = first.result(read);
  if (!checked) checked = check_again(path, in, read);
  if (!checked) return load_scenario(path);
  Scenario scenario = std::move(checked->scenario);
  Compiler& checking = checked->checking;
  checking.lines_before(0);
  checking.tail(read.outside.root(), scenario);
  std::vector<TimedEvent>& events = read.index.items;
  const std::int64_t last_written = events.back().pos;
  std::sort(events.begin(), events.end(),
            [](const TimedEvent& a, const TimedEvent& b) { return a.at != b.at ? a.at < b.at : a.pos < b.pos; });
  auto timeline = std::make_shared<const CompiledTimeline>(
      CompiledTimeline{path, std::move(checked->compiler), std::move(checked->gauges), std::move(events), last_written,
                       checking.total(), stamp});
  scenario.plan.streamed_updates = timeline->total;
  scenario.plan.streamed_frames = checking.labelled_frames();
  scenario.plan.stream = [timeline] { return std::make_unique<ScenarioSteps>(timeline); };
  return scenario;
}

}  // namespace

Scenario stream_scenario(const std::string& path) {
  try {
    check_input_file(path, "the scenario");
  } catch (const std::runtime_error& e) {
    throw PlanError(e.what());
  }
  const FileStamp stamp = file_stamp(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PlanError(path + ": cannot read the scenario: " + std::strerror(errno));
  // The checks of the whole reader, in its order, each over the file as a stream.
  using Check = std::string (*)(std::istream&, const std::string&);
  for (const Check check : {Check{nesting_fault}, Check{second_document}}) {
    if (const std::string fault = check(in, path); !fault.empty()) throw PlanError(fault);
    in.clear();
    in.seekg(0);
  }
  FirstReadCheck first(path);
  std::optional<TimelineRead> read;
  try {
    read = read_timeline(in, [&](TimedEvent& item, const YamlNode& event, const YamlNode& scenario) {
      first.event(item, event, scenario);
    });
  } catch (const YAML::Exception& e) {
    throw PlanError(yaml_where(path, e.mark) + ": " + e.msg);
  }
  if (!read || read->index.items.empty()) return load_scenario(path);
  try {
    return stream_indexed(path, in, *read, first, stamp);
  } catch (const YAML::Exception&) {
    return load_scenario(path);  // which reports it as for any scenario
  }
}

}  // namespace panelsim
