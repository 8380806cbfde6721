#include "core/plan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>
#include <sstream>
#include <string_view>

#include "core/excerpt.h"
#include "core/numbers.h"
#include "core/trace.h"
#include "core/variable_values.h"

namespace panelsim {
namespace {

constexpr const char* Magic = "panelsim-plan 1";

bool is_name(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (c == ' ' || c == '\t' || c == '#' || static_cast<unsigned char>(c) < 0x21) return false;
  }
  return true;
}

struct LineReader {
  const std::string& file;
  long line;
  std::vector<std::string> words;
  std::size_t next = 1;

  [[noreturn]] void fail(const std::string& what) const {
    throw PlanError(file + ":" + std::to_string(line) + ": " + what);
  }
  const std::string& word(const char* what) {
    if (next >= words.size()) fail(std::string("missing ") + what);
    return words[next++];
  }
  template <typename T>
  T integer(const char* what, T low = std::numeric_limits<T>::min(), T high = std::numeric_limits<T>::max()) {
    const std::string& w = word(what);
    long long v = 0;
    int base = 10;
    const char* begin = w.data();
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
      base = 16;
      begin += 2;
    }
    const auto r = std::from_chars(begin, w.data() + w.size(), v, base);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size() || v < static_cast<long long>(low) ||
        v > static_cast<long long>(high)) {
      fail(std::string("bad ") + what + " '" + excerpt(w) + "'");
    }
    return static_cast<T>(v);
  }
  double real(const char* what) {
    const std::string& w = word(what);
    double v = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size()) fail(std::string("bad ") + what + " '" + excerpt(w) + "'");
    return v;
  }
  void end() const {
    if (next != words.size()) fail("unexpected '" + excerpt(words[next]) + "'");
  }
};

// The text from the start of word `first` to the end of word `last`, spaces inside kept: a
// module's path may hold spaces, and stands between a gauge's name and its position.
std::string words_from_to(const std::string& line, std::size_t first, std::size_t last) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t at = 0; at < line.size();) {
    if (std::isspace(static_cast<unsigned char>(line[at]))) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    spans.emplace_back(begin, at);
  }
  return line.substr(spans[first].first, spans[last].second - spans[first].first);
}

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct Writer {
  std::ostringstream out;
  void operator()(const SetStep& s) { out << "set " << s.token << ' ' << format_real(s.value) << '\n'; }
  void operator()(const NamedStep& s) { out << "named " << s.name << ' ' << s.value << '\n'; }
  void operator()(const FailStep& s) { out << "fail " << s.code << (s.active ? " on" : " off") << '\n'; }
  void operator()(const BrightnessStep& s) { out << "brightness " << format_real(s.value) << '\n'; }
  void operator()(const PressStep& s) { out << "press " << s.gauge << ' ' << s.x << ' ' << s.y << '\n'; }
  void operator()(const ReleaseStep&) { out << "release\n"; }
  void operator()(const ReloadStep& s) { out << "reload " << s.gauge << '\n'; }
  void operator()(const RemoveStep& s) { out << "remove " << s.gauge << '\n'; }
  void operator()(const UpdateStep& s) { out << "update " << s.count << '\n'; }
  void operator()(const FrameStep& s) { out << "frame " << s.label << '\n'; }
};

}  // namespace

std::string Plan::origin_of(std::size_t step) const {
  return step < origins.size() && !origins[step].empty() ? origins[step] : "plan step " + std::to_string(step + 1);
}

long Plan::total_updates() const {
  long total = 0;
  for (const PlanStep& step : steps) {
    if (const auto* u = std::get_if<UpdateStep>(&step)) total += u->count;
  }
  return total;
}

long Plan::frame_count() const {
  const long labelled =
      std::count_if(steps.begin(), steps.end(), [](const PlanStep& s) { return std::holds_alternative<FrameStep>(s); });
  return labelled + (frame_every > 0 ? total_updates() / frame_every : 0);
}

bool has_gauge(const Plan& plan, const std::string& name) {
  return std::any_of(plan.gauges.begin(), plan.gauges.end(), [&](const PlanGauge& g) { return g.name == name; });
}

std::string unknown_gauge(const Plan& plan, const std::string& step, const std::string& name) {
  std::string names;
  for (const PlanGauge& g : plan.gauges) names += (names.empty() ? "" : ", ") + excerpt(g.name);
  return step + " unknown gauge " + excerpt(name) + "; the gauges are " + names;
}

std::string rule_frame_label(long at) { return "update_" + std::to_string(at); }

long rule_frame_at(const std::string& label, long every, long total) {
  constexpr std::string_view Prefix = "update_";
  if (every <= 0 || label.compare(0, Prefix.size(), Prefix) != 0) return 0;
  long at = 0;
  const char* begin = label.data() + Prefix.size();
  const char* end = label.data() + label.size();
  const auto r = std::from_chars(begin, end, at);
  if (r.ec != std::errc() || r.ptr != end || at <= 0 || at > total || at % every != 0) return 0;
  return rule_frame_label(at) == label ? at : 0;
}

std::string write_plan(const Plan& plan) {
  Writer w;
  w.out << Magic << '\n';
  if (plan.width > 0 && plan.height > 0) w.out << "size " << plan.width << ' ' << plan.height << '\n';
  for (const PlanGauge& g : plan.gauges) {
    w.out << "gauge " << g.name << ' ' << g.module << ' ' << g.x << ' ' << g.y << '\n';
    if (!g.gauge.empty()) w.out << "pick " << g.name << ' ' << g.gauge << '\n';
  }
  if (plan.frame_every > 0) w.out << "frames " << plan.frame_every << '\n';
  if (plan.hold_delay != Plan{}.hold_delay) w.out << "hold-delay " << plan.hold_delay << '\n';
  for (const PlanStep& step : plan.steps) std::visit(w, step);
  return w.out.str();
}

Plan read_plan(std::istream& in, const std::string& file) {
  Plan plan;
  std::string text;
  long number = 0;
  bool magic_seen = false;
  long total = 0;
  std::set<std::string> labels;
  // Read as bytes (the stream is opened binary): a byte 0x1A or a lone CR is refused, not
  // taken for an end of file or of line.
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    for (unsigned char c : text) {
      if (c < 0x20 && c != '\t') {
        throw PlanError(file + ":" + std::to_string(number) + ": control byte " + format_hex(c) + " in the plan");
      }
    }
    LineReader r{file, number, split(text)};
    if (r.words.empty() || r.words[0][0] == '#') continue;
    const std::string& verb = r.words[0];
    if (!magic_seen) {
      if (text != Magic) r.fail(std::string("not a plan: the first line must be '") + Magic + "'");
      magic_seen = true;
      continue;
    }
    if (verb == "gauge") {
      PlanGauge g;
      g.name = r.word("gauge name");
      if (r.words.size() > 5) {
        g.module = words_from_to(text, 2, r.words.size() - 3);
        r.next = r.words.size() - 2;
      } else {
        g.module = r.word("module");
      }
      g.x = r.integer<int>("x");
      g.y = r.integer<int>("y");
      g.origin = file + ":" + std::to_string(number);
      for (const PlanGauge& other : plan.gauges) {
        if (other.name == g.name) r.fail("gauge " + excerpt(g.name) + " named twice");
      }
      plan.gauges.push_back(g);
    } else if (verb == "pick") {
      const std::string name = r.word("gauge name");
      const auto g =
          std::find_if(plan.gauges.begin(), plan.gauges.end(), [&](const PlanGauge& p) { return p.name == name; });
      if (g == plan.gauges.end()) r.fail(unknown_gauge(plan, "pick of", name));
      if (!g->gauge.empty()) r.fail("gauge " + name + " picked twice");
      if (r.words.size() < 3) r.word("the module's gauge name");
      g->gauge = words_from_to(text, 2, r.words.size() - 1);
      r.next = r.words.size();
    } else if (verb == "size") {
      plan.width = r.integer<int>("width", 1, 100000);
      plan.height = r.integer<int>("height", 1, 100000);
    } else if (verb == "set") {
      const auto token = r.integer<std::uint32_t>("token", 1);
      const double value = r.real("value");
      if (auto problem = token_value_problem(token, value)) r.fail(*problem);
      plan.steps.push_back(SetStep{token, value});
    } else if (verb == "named") {
      std::string name = r.word("name");
      plan.steps.push_back(NamedStep{name, r.integer<std::int32_t>("value")});
    } else if (verb == "fail") {
      const auto code = r.integer<std::uint32_t>("failure code", 1);
      const std::string& state = r.word("on or off");
      if (state != "on" && state != "off") r.fail("failure state '" + excerpt(state) + "' is not on or off");
      plan.steps.push_back(FailStep{code, state == "on"});
    } else if (verb == "brightness") {
      const double v = r.real("brightness");
      if (!(v >= 0 && v <= 1)) r.fail("brightness must be 0 to 1");
      plan.steps.push_back(BrightnessStep{v});
    } else if (verb == "press") {
      PressStep p;
      p.gauge = r.word("gauge name");
      p.x = r.integer<int>("x");
      p.y = r.integer<int>("y");
      if (!has_gauge(plan, p.gauge)) r.fail(unknown_gauge(plan, "press on", p.gauge));
      plan.steps.push_back(p);
    } else if (verb == "release") {
      plan.steps.push_back(ReleaseStep{});
    } else if (verb == "reload") {
      ReloadStep step{r.word("gauge name")};
      if (!has_gauge(plan, step.gauge)) r.fail(unknown_gauge(plan, "reload of", step.gauge));
      plan.steps.push_back(step);
    } else if (verb == "remove") {
      RemoveStep step{r.word("gauge name")};
      if (!has_gauge(plan, step.gauge)) r.fail(unknown_gauge(plan, "remove of", step.gauge));
      plan.steps.push_back(step);
    } else if (verb == "update") {
      const long count = r.integer<long>("update count", 1, MaxPlanUpdates);
      if (count > MaxPlanUpdates - total)
        r.fail("the plan runs more than " + std::to_string(MaxPlanUpdates) + " updates");
      total += count;
      plan.steps.push_back(UpdateStep{count});
    } else if (verb == "frame") {
      const std::string& label = r.word("frame label");
      if (!is_name(label) || label.find('/') != std::string::npos) r.fail("bad frame label '" + excerpt(label) + "'");
      if (!labels.insert(label).second) r.fail("frame label '" + excerpt(label) + "' is used twice");
      plan.steps.push_back(FrameStep{label});
    } else if (verb == "hold-delay") {
      plan.hold_delay = r.integer<long>("hold delay", 1, MaxPlanUpdates);
    } else if (verb == "frames") {
      if (plan.frame_every != 0) r.fail("a second frames rule");
      plan.frame_every = r.integer<long>("frame interval", 1, MaxPlanUpdates);
    } else {
      r.fail("unknown step '" + excerpt(verb) + "'");
    }
    r.end();
    plan.origins.resize(plan.steps.size(), file + ":" + std::to_string(number));
  }
  if (!magic_seen) throw PlanError(file + ":1: not a plan: empty");
  for (const std::string& label : labels) {
    if (rule_frame_at(label, plan.frame_every, total) > 0) {
      throw PlanError(file + ":" + std::to_string(number) + ": frame label '" + excerpt(label) +
                      "' is also the label of a frame the frames rule takes");
    }
  }
  if (plan.gauges.empty()) throw PlanError(file + ":" + std::to_string(number) + ": the plan places no gauge");
  return plan;
}

}  // namespace panelsim
