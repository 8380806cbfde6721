/*
 * Turns plan text into gauges and steps, and writes a plan back out in the same line format.
 * PlanReader goes through a stream line by line, keeps the layout lines in its Plan and hands out
 * the steps one at a time; LineReader takes one line's words and fails with the file and line
 * number. A plan either holds its steps in memory or streams them from its file, and both kinds
 * are read through a StepStream from open_steps. For a streamed plan the file is read through once
 * to check and count it, then again for each opened stream, with its stamp compared to catch a
 * change in between.
 */
#include "core/plan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "core/excerpt.h"
#include "core/input_file.h"
#include "core/numbers.h"
#include "core/trace.h"
#include "core/variable_values.h"

namespace panelsim {
namespace {

// Both written by write_plan and demanded by PlanReader, so changing it refuses the plans already
// written.
constexpr const char* Magic = "panelsim-plan 1";

bool is_name(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative where char
    // is signed and being refused.
    if (c == ' ' || c == '\t' || c == '#' || static_cast<unsigned char>(c) < 0x21) return false;
  }
  return true;
}

struct LineReader {
  const std::string& file;
  long line;
  std::vector<std::string> words;
  // Word 0 is the verb, so arguments start at 1.
  std::size_t next = 1;

  [[noreturn]] void fail(const std::string& what) const {
    throw PlanError(file + ":" + std::to_string(line) + ": " + what);
  }
  // The reference points into words and is good for as long as this reader.
  const std::string& word(const char* what) {
    if (next >= words.size()) fail(std::string("missing ") + what);
    return words[next++];
  }
  // The number is read as a long long and then held against the bounds, so 4294967296 for a 32-bit
  // token is refused and does not wrap to 0. 0x10 gives 16; a bare 0x is read as decimal, stops at
  // the x and is refused, because the whole word must be used up.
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
  // from_chars ignores the locale, so the decimal point is always a dot. It also accepts inf and
  // nan, so the caller has to check the range.
  double real(const char* what) {
    const std::string& w = word(what);
    double v = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size()) fail(std::string("bad ") + what + " '" + excerpt(w) + "'");
    return v;
  }
  // Refuses words that no part of the line took. A branch that uses the rest of the line by other
  // means must move next to the end itself.
  void end() const {
    if (next != words.size()) fail("unexpected '" + excerpt(words[next]) + "'");
  }
};

// The text from the start of word `first` to the end of word `last`, spaces inside kept: a
// module's path may hold spaces, and stands between a gauge's name and its position.
std::string words_from_to(const std::string& line, std::size_t first, std::size_t last) {
  // Each span is a word's start and the position just past it, numbered as split() numbers its
  // words. Both indexes must be below the word count, as they are not checked here.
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

// One overload for each step type, picked by std::visit; a type added to PlanStep without one does
// not compile. The verbs and the order of arguments must match what PlanReader::line reads.
struct Writer {
  std::ostream& out;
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

// Steps with no recorded place are named by their number from 1: index 0 gives "plan step 1".
std::string step_origin(const std::string& origin, std::size_t index) {
  return origin.empty() ? "plan step " + std::to_string(index + 1) : origin;
}

namespace {

// The steps of a plan held in memory.
class HeldSteps final : public StepStream {
 public:
  // Keeps a reference, so the plan must outlive the stream.
  explicit HeldSteps(const Plan& plan) : plan_(plan) {}
  bool next(PlanStep& step, std::string& origin) override {
    if (next_ >= plan_.steps.size()) return false;
    step = plan_.steps[next_];
    // A plan may have fewer origins than steps; the step then gets an empty one, which step_origin
    // turns into a number.
    origin = next_ < plan_.origins.size() ? plan_.origins[next_] : std::string();
    ++next_;
    return true;
  }

 private:
  const Plan& plan_;
  std::size_t next_ = 0;
};

// Puts one step in front of another stream. first_ is emptied once handed out, and from then on
// each call goes to rest_.
class FirstThenRest final : public StepStream {
 public:
  FirstThenRest(PlanStep first, std::unique_ptr<StepStream> rest) : first_(std::move(first)), rest_(std::move(rest)) {}
  bool next(PlanStep& step, std::string& origin) override {
    if (first_) {
      step = std::move(*first_);
      first_.reset();
      // The caller may pass the same string each time, so an origin left from another step must
      // not stay in it.
      origin.clear();
      return true;
    }
    return rest_->next(step, origin);
  }

 private:
  std::optional<PlanStep> first_;
  std::unique_ptr<StepStream> rest_;
};

}  // namespace

// A stream, where set, wins over the steps in memory. Each call starts again from the first step.
std::unique_ptr<StepStream> Plan::open_steps() const {
  if (stream) return stream();
  return std::make_unique<HeldSteps>(*this);
}

std::unique_ptr<StepStream> step_then(PlanStep first, std::unique_ptr<StepStream> rest) {
  return std::make_unique<FirstThenRest>(std::move(first), std::move(rest));
}

// A streamed plan's steps are not in memory, so the count made when its file was checked is used.
long Plan::total_updates() const {
  if (stream) return streamed_updates;
  long total = 0;
  for (const PlanStep& step : steps) {
    if (const auto* u = std::get_if<UpdateStep>(&step)) total += u->count;
  }
  return total;
}

// Adds the labelled frames to those the rule takes: 3 labels, 45 updates and a frame every 10 make
// 3 + 4 = 7. A plan that was read counts no frame twice by name, as finish() refuses a label the
// rule would also use.
long Plan::frame_count() const {
  const long labelled = stream ? streamed_frames : std::count_if(steps.begin(), steps.end(), [](const PlanStep& s) {
    return std::holds_alternative<FrameStep>(s);
  });
  return labelled + (frame_every > 0 ? total_updates() / frame_every : 0);
}

bool has_gauge(const Plan& plan, const std::string& name) {
  return std::any_of(plan.gauges.begin(), plan.gauges.end(), [&](const PlanGauge& g) { return g.name == name; });
}

// While a plan is being read, the list holds just the gauges placed so far, which is why a gauge's
// line must come before the steps that name it.
std::string unknown_gauge(const Plan& plan, const std::string& step, const std::string& name) {
  std::string names;
  for (const PlanGauge& g : plan.gauges) names += (names.empty() ? "" : ", ") + excerpt(g.name);
  return step + " unknown gauge " + excerpt(name) + "; the gauges are " + names;
}

std::string rule_frame_label(long at) { return "update_" + std::to_string(at); }

// Gives the update whose rule frame has this label, or 0. With a frame every 10 in 45 updates,
// update_20 gives 20, while update_25 is no multiple and update_50 lies past the end.
long rule_frame_at(const std::string& label, long every, long total) {
  constexpr std::string_view Prefix = "update_";
  // Turning away an interval of 0 here also keeps the remainder below from dividing by zero.
  if (every <= 0 || label.compare(0, Prefix.size(), Prefix) != 0) return 0;
  long at = 0;
  const char* begin = label.data() + Prefix.size();
  const char* end = label.data() + label.size();
  const auto r = std::from_chars(begin, end, at);
  if (r.ec != std::errc() || r.ptr != end || at <= 0 || at > total || at % every != 0) return 0;
  // Compares the spelling too: update_020 reads as 20, but the rule never writes it so, and it
  // stays free as a label.
  return rule_frame_label(at) == label ? at : 0;
}

void write_plan(std::ostream& out, const Plan& plan) {
  Writer w{out};
  w.out << Magic << '\n';
  if (plan.width > 0 && plan.height > 0) w.out << "size " << plan.width << ' ' << plan.height << '\n';
  for (const PlanGauge& g : plan.gauges) {
    w.out << "gauge " << g.name << ' ' << g.module << ' ' << g.x << ' ' << g.y << '\n';
    // Follows its gauge's line at once, since the reader accepts a pick only for a gauge already
    // placed.
    if (!g.gauge.empty()) w.out << "pick " << g.name << ' ' << g.gauge << '\n';
  }
  if (plan.frame_every > 0) w.out << "frames " << plan.frame_every << '\n';
  // Written only when it differs from a fresh Plan's, so a plan read back without the line has the
  // same delay.
  if (plan.hold_delay != Plan{}.hold_delay) w.out << "hold-delay " << plan.hold_delay << '\n';
  PlanStep step;
  std::string origin;
  // Stops at the first failed write and does not run through the rest of a long stream.
  for (auto steps = plan.open_steps(); out && steps->next(step, origin);) std::visit(w, step);
}

std::string write_plan(const Plan& plan) {
  std::ostringstream out;
  write_plan(out, plan);
  return out.str();
}

namespace {

// Reads a plan's lines: the gauges, size and frames rule into the plan, each step handed out in
// turn; at the end, the checks that need the whole plan.
class PlanReader {
 public:
  PlanReader(std::istream& in, std::string file) : in_(in), file_(std::move(file)) {}

  const Plan& plan() const { return plan_; }
  Plan& plan() { return plan_; }
  long updates() const { return total_; }
  // Labels are unique, so the size of the set is the number of frame steps.
  long frames() const { return static_cast<long>(labels_.size()); }

  // The next step, false at the end of the plan (its checks done). `origin`: "file:line".
  bool next(PlanStep& step, std::string& origin) {
    std::string text;
    // Read as bytes (the stream is opened binary): a byte 0x1A or a lone CR is refused, not
    // taken for an end of file or of line.
    while (std::getline(in_, text)) {
      ++number_;
      // Drops one CR, so lines ending in CR LF read like those ending in LF; a CR anywhere else is
      // caught by the loop below.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      for (unsigned char c : text) {
        if (c < 0x20 && c != '\t') {
          throw PlanError(file_ + ":" + std::to_string(number_) + ": control byte " + format_hex(c) + " in the plan");
        }
      }
      LineReader r{file_, number_, split(text)};
      // Blank lines and lines whose first word starts with # are skipped, even ahead of the first
      // line the plan needs. A # further along a line starts no comment.
      if (r.words.empty() || r.words[0][0] == '#') continue;
      if (!magic_seen_) {
        // Compares the whole text, not the words, so extra spaces are refused as well.
        if (text != Magic) r.fail(std::string("not a plan: the first line must be '") + Magic + "'");
        magic_seen_ = true;
        continue;
      }
      // The step is filled in before end() looks for leftover words, so it counts only once this
      // function returns true.
      const bool stepped = line(r, text, step);
      r.end();
      if (stepped) {
        origin = file_ + ":" + std::to_string(number_);
        return true;
      }
    }
    finish();
    return false;
  }

 private:
  // One line of the plan; true when it is a step (then in `step`).
  bool line(LineReader& r, const std::string& text, PlanStep& step) {
    const std::string& verb = r.words[0];
    Plan& plan = plan_;
    if (verb == "gauge") {
      PlanGauge g;
      g.name = r.word("gauge name");
      // More than five words means a path with spaces, so x and y are taken from the end: in
      // "gauge a my dir/m 10 20", words 2 to 3 make the module "my dir/m" and reading goes on at
      // word 4. Shorter lines go word by word and so report what is missing.
      if (r.words.size() > 5) {
        g.module = words_from_to(text, 2, r.words.size() - 3);
        r.next = r.words.size() - 2;
      } else {
        g.module = r.word("module");
      }
      g.x = r.integer<int>("x");
      g.y = r.integer<int>("y");
      g.origin = file_ + ":" + std::to_string(number_);
      // Picks and steps find a gauge by name alone, so a name may be placed once only.
      for (const PlanGauge& other : plan.gauges) {
        if (other.name == g.name) r.fail("gauge " + excerpt(g.name) + " named twice");
      }
      plan.gauges.push_back(g);
      return false;
    }
    if (verb == "pick") {
      const std::string name = r.word("gauge name");
      const auto g =
          std::find_if(plan.gauges.begin(), plan.gauges.end(), [&](const PlanGauge& p) { return p.name == name; });
      if (g == plan.gauges.end()) r.fail(unknown_gauge(plan, "pick of", name));
      // An empty gauge name means not yet picked.
      if (!g->gauge.empty()) r.fail("gauge " + name + " picked twice");
      // With only two words this call has nothing to take and fails, so words_from_to below is
      // never given an index past the end.
      if (r.words.size() < 3) r.word("the module's gauge name");
      g->gauge = words_from_to(text, 2, r.words.size() - 1);
      g->gauge_origin = file_ + ":" + std::to_string(number_);
      // The name took the rest of the line, spaces included, so end() must find nothing left.
      r.next = r.words.size();
      return false;
    }
    if (verb == "size") {
      plan.width = r.integer<int>("width", 1, 100000);
      plan.height = r.integer<int>("height", 1, 100000);
      return false;
    }
    if (verb == "hold-delay") {
      plan.hold_delay = r.integer<long>("hold delay", 1, MaxPlanUpdates);
      return false;
    }
    if (verb == "frames") {
      // 0 stands for no rule; an interval is at least 1, so any other value means a rule was
      // already read.
      if (plan.frame_every != 0) r.fail("a second frames rule");
      plan.frame_every = r.integer<long>("frame interval", 1, MaxPlanUpdates);
      return false;
    }
    if (verb == "set") {
      const auto token = r.integer<std::uint32_t>("token", 1);
      const double value = r.real("value");
      // Checks the token and value together now, so a bad pair is reported with its line and not
      // in the middle of a run.
      if (auto problem = token_value_problem(token, value)) r.fail(*problem);
      step = SetStep{token, value};
    } else if (verb == "named") {
      std::string name = r.word("name");
      step = NamedStep{name, r.integer<std::int32_t>("value")};
    } else if (verb == "fail") {
      const auto code = r.integer<std::uint32_t>("failure code", 1);
      const std::string& state = r.word("on or off");
      if (state != "on" && state != "off") r.fail("failure state '" + excerpt(state) + "' is not on or off");
      step = FailStep{code, state == "on"};
    } else if (verb == "brightness") {
      const double v = r.real("brightness");
      // Written as a negated range so that nan, which fails both comparisons, is refused too.
      if (!(v >= 0 && v <= 1)) r.fail("brightness must be 0 to 1");
      step = BrightnessStep{v};
    } else if (verb == "press") {
      PressStep p;
      p.gauge = r.word("gauge name");
      p.x = r.integer<int>("x");
      p.y = r.integer<int>("y");
      if (!has_gauge(plan, p.gauge)) r.fail(unknown_gauge(plan, "press on", p.gauge));
      step = p;
    } else if (verb == "release") {
      step = ReleaseStep{};
    } else if (verb == "reload") {
      ReloadStep reload{r.word("gauge name")};
      if (!has_gauge(plan, reload.gauge)) r.fail(unknown_gauge(plan, "reload of", reload.gauge));
      step = reload;
    } else if (verb == "remove") {
      RemoveStep remove{r.word("gauge name")};
      if (!has_gauge(plan, remove.gauge)) r.fail(unknown_gauge(plan, "remove of", remove.gauge));
      step = remove;
    } else if (verb == "update") {
      const long count = r.integer<long>("update count", 1, MaxPlanUpdates);
      // Subtracts from the limit and does not add to the total, so the check cannot overflow. Were
      // the limit 1000 with 900 used, 100 would pass and 101 fail.
      if (count > MaxPlanUpdates - total_)
        r.fail("the plan runs more than " + std::to_string(MaxPlanUpdates) + " updates");
      total_ += count;
      step = UpdateStep{count};
    } else if (verb == "frame") {
      const std::string& label = r.word("frame label");
      // Words come from split(), so they hold no spaces; what is_name still turns away here is a
      // #.
      if (!is_name(label) || label.find('/') != std::string::npos) r.fail("bad frame label '" + excerpt(label) + "'");
      if (!labels_.insert(label).second) r.fail("frame label '" + excerpt(label) + "' is used twice");
      step = FrameStep{label};
    } else {
      r.fail("unknown step '" + excerpt(verb) + "'");
    }
    return true;
  }

  // These checks wait for the end because the frames rule, further updates and gauges may come
  // after the lines they concern. With a frame every 10 and 45 updates, a label update_20 is
  // refused here, even if the frames line came last.
  void finish() const {
    if (!magic_seen_) throw PlanError(file_ + ":1: not a plan: empty");
    for (const std::string& label : labels_) {
      if (rule_frame_at(label, plan_.frame_every, total_) > 0) {
        throw PlanError(file_ + ":" + std::to_string(number_) + ": frame label '" + excerpt(label) +
                        "' is also the label of a frame the frames rule takes");
      }
    }
    if (plan_.gauges.empty()) throw PlanError(file_ + ":" + std::to_string(number_) + ": the plan places no gauge");
  }

  std::istream& in_;
  std::string file_;
  Plan plan_;
  long number_ = 0;
  bool magic_seen_ = false;
  long total_ = 0;
  std::set<std::string> labels_;
};

// A checked plan file's steps, read again as they are wanted: from the file as it was checked,
// or the stream ends in a fault instead of with steps it never checked.
class FileSteps final : public StepStream {
 public:
  // Opens the file before comparing the stamp, so a file changed since the check is refused before
  // any step is handed out.
  FileSteps(const std::string& path, const FileStamp& checked)
      : path_(path), checked_(checked), in_(path, std::ios::binary), reader_(in_, path) {
    if (!in_) throw PlanError(path + ":1: cannot read the plan");
    still_as_checked();
  }
  bool next(PlanStep& step, std::string& origin) override {
    if (reader_.next(step, origin)) return true;
    // Looks again at the end, so a change made while the steps were being read ends the stream in
    // a fault, not as a finished plan.
    still_as_checked();
    return false;
  }

 private:
  void still_as_checked() const {
    if (file_stamp(path_) != checked_) throw PlanError(changed_after_reading(path_, "plan"));
  }

  std::string path_;
  FileStamp checked_;
  // Must stay declared before reader_, which is built on a reference to it.
  std::ifstream in_;
  PlanReader reader_;
};

}  // namespace

// Keeps the whole plan in memory, with origins[i] naming the line of steps[i]. The plan is moved
// out only after next() has returned false, and so after the checks at the end.
Plan read_plan(std::istream& in, const std::string& file) {
  PlanReader reader(in, file);
  PlanStep step;
  std::string origin;
  while (reader.next(step, origin)) {
    reader.plan().steps.push_back(std::move(step));
    reader.plan().origins.push_back(std::move(origin));
  }
  return std::move(reader.plan());
}

std::string changed_after_reading(const std::string& path, const char* what) {
  return path + ": the " + what + " changed after it was read (its steps are read from it as the run reaches them); " +
         "run again";
}

Plan stream_plan_file(const std::string& path, const std::function<void(const Plan&)>& placed) {
  check_input_file_as<PlanError>(path, "the plan");
  // Taken before the file is opened for checking, so a change made during the check also shows as
  // a different stamp when the steps are opened later.
  const FileStamp stamp = file_stamp(path);
  std::ifstream in(path, std::ios::binary);  // bytes: text mode would end a plan at a byte 0x1A
  if (!in) throw PlanError(path + ":1: cannot read the plan");
  PlanReader reader(in, path);
  PlanStep step;
  std::string origin;
  for (bool first = true; reader.next(step, origin); first = false) {
    // Called once, when the first step has been read, with the gauges placed up to there; the rest
    // of the plan is still unchecked and may yet throw. A plan without steps makes no call.
    if (first && placed) placed(reader.plan());
  }
  Plan plan = std::move(reader.plan());
  // The steps were dropped as they were read, so these counts are what total_updates and
  // frame_count go by.
  plan.streamed_updates = reader.updates();
  plan.streamed_frames = reader.frames();
  // Captures the path and stamp by value, so the plan can be kept after this call; each use opens
  // the file anew.
  plan.stream = [path, stamp] { return std::make_unique<FileSteps>(path, stamp); };
  return plan;
}

}  // namespace panelsim
