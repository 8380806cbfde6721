#include "live/live_session.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <iostream>

#include "core/gauge_facts.h"
#include "core/module_error.h"
#include "core/module_file.h"
#include "core/output_file.h"
#include "core/panel.h"
#include "core/plan_check.h"
#include "core/trace.h"
#include "draw/panel_painter.h"
#include "host_vocabulary.h"
#include "panel_cfg/panel_notes.h"
#include "panel_cfg/window_layout.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto WatchEvery = std::chrono::milliseconds(200);  // a rebuilt module loads within 2 looks
// The layout (mouse areas, variables read, failure codes) is gathered from every gauge at once
// when a module comes, goes or faults; else this often what running gauges change of it is
// looked at, and the layout gathered again only when that changed.
constexpr auto LayoutEvery = std::chrono::milliseconds(200);
constexpr double MinSpeed = 0.25, MaxSpeed = 8;

struct InputRecorder {
  // The inputs a scenario can hold, as the steps a replay carries out.
  std::optional<PlanStep> operator()(const SetStep& s) const { return s; }
  std::optional<PlanStep> operator()(const NamedStep& s) const { return s; }
  std::optional<PlanStep> operator()(const FailStep& s) const { return s; }
  std::optional<PlanStep> operator()(const BrightnessStep& s) const { return s; }
  template <typename Other>
  std::optional<PlanStep> operator()(const Other&) const {
    return std::nullopt;
  }
};

}  // namespace

LiveSession::LiveSession(LiveOptions options) : options_(std::move(options)), watcher_(options_.gauges) {
  if (!options_.trace_path.empty()) {
    trace_file_.open(options_.trace_path, std::ios::binary);
    if (!trace_file_) throw std::runtime_error(options_.trace_path + ": cannot write the trace");
  }
  trace_ = std::make_unique<Trace>(options_.trace_path.empty() ? nullptr : &trace_file_);
  trace_->observer = [this](const TraceRowView& row) {
    if (log_filter_.shows(row)) log(std::string(row.gauge), to_csv(row));
  };
  panel_ = std::make_unique<Panel>(*trace_);
  panel_->hold_delay = gauge::hold_delay_updates(options_.rate);
  panel_->set_opener(options_.opener);
  std::vector<PlanGauge> recorded;
  std::vector<UnheldGauge> unheld;
  for (const std::string& file : watcher_.files()) {
    const std::vector<std::string> copies = watcher_.private_copies(file);
    for (WatchedModule& m : watcher_.modules()) {
      if (m.gauge.path == file) m.running = copies.at(m.copy);
    }
  }
  for (WatchedModule& m : watcher_.modules()) {
    const LiveGauge& g = m.gauge;
    try {
      panel_->add_gauge(g.name, m.running, {g.x, g.y}, g.gauge);
    } catch (const GaugeNotHeld& e) {
      // A panel.cfg window draws such a gauge as a placeholder; a scenario names it in error.
      if (!options_.window) throw ModuleError(g.path, e.fault());
      unheld.push_back({g.name, e.held()});
      m.running.clear();
      m.error = e.fault();
    } catch (const ModuleError& e) {
      throw ModuleError(g.path, watcher_.readable(e.what()));
    }
    recorded.push_back({g.name, fs::absolute(g.path).string(), g.x, g.y, "", g.gauge});
  }
  if (options_.window) {
    painter_ = std::make_unique<PanelPainter>(window_layout(*options_.window));
    report_notes(options_.window->config_path, check_window_gauges(*options_.window, unheld, *painter_),
                 options_.strict);
    recording_ =
        Recording(fs::absolute(options_.window->config_path).string(), options_.window->window.number, options_.rate);
  } else {
    width_ = options_.width > 0 ? options_.width : panel_extent(*panel_).first;
    height_ = options_.height > 0 ? options_.height : panel_extent(*panel_).second;
    std::vector<PlanGauge> placed;
    for (const LiveGauge& g : options_.gauges) placed.push_back({g.name, g.path, g.x, g.y});
    painter_ = std::make_unique<PanelPainter>(plain_layout(placed, width_, height_));
    recording_ = Recording(std::move(recorded), width_, height_, options_.rate);
  }
  recording_.set_module_dirs(options_.module_dirs);
  trace_->header();
  try {
    panel_->start();
    std::vector<GaugeFacts> facts = facts_of(*panel_);
    trace_elements(facts, *trace_);
    learn_facts(std::move(facts));
  } catch (const ModuleError& e) {
    throw ModuleError("panel", watcher_.readable(e.what()));
  }
  for (const PlanStep& step : options_.initial) {
    if (auto input = std::visit(
            [](const auto& s) -> std::optional<LiveInput> {
              using S = std::decay_t<decltype(s)>;
              if constexpr (std::is_constructible_v<LiveInput, S>) {
                return LiveInput(s);
              } else {
                return std::nullopt;
              }
            },
            step)) {
      apply(*input);
    }
  }
  publish();
}

LiveSession::~LiveSession() {
  stop();
  try {
    panel_.reset();
  } catch (...) {
    // A fault while the gauges are killed at the end is past reporting.
  }
}

void LiveSession::run() {
  thread_ = std::thread([this] { loop(); });
}

void LiveSession::stop() {
  {
    std::lock_guard lock(inputs_mutex_);
    stopping_ = true;
  }
  inputs_cv_.notify_all();
  if (thread_.joinable()) thread_.join();
  news_.close();
  if (panel_) {
    try {
      panel_->stop();
    } catch (const ModuleError&) {
      // A gauge that faults as it is killed changes nothing now.
    }
  }
  if (trace_) trace_->flush();
  if (trace_file_.is_open()) trace_file_.flush();
}

void LiveSession::submit(LiveInput input, long id) {
  {
    std::lock_guard lock(inputs_mutex_);
    inputs_.emplace_back(std::move(input), id);
  }
  inputs_cv_.notify_all();
}

std::optional<std::string> LiveSession::news(NewsCursor& cursor, std::chrono::milliseconds wait) {
  return news_.news(cursor, wait);
}

std::optional<std::string> LiveSession::refusal(const LiveInput& input) const {
  return std::visit(
      [&](const auto& s) -> std::optional<std::string> {
        if constexpr (std::is_constructible_v<PlanStep, decltype(s)>) {
          std::lock_guard lock(facts_mutex_);
          return step_problem(PlanStep(s), facts_);
        } else {
          return std::nullopt;
        }
      },
      input);
}

// A gauge loaded again may read more or other things than before; its recording's replay
// loads whichever it finds, so what any of its loads took stays taken (one entry a gauge).
void LiveSession::learn_facts(std::vector<GaugeFacts> facts) {
  std::lock_guard lock(facts_mutex_);
  for (GaugeFacts& f : facts) {
    const auto known =
        std::find_if(facts_.begin(), facts_.end(), [&](const GaugeFacts& k) { return k.name == f.name; });
    if (known == facts_.end()) {
      facts_.push_back(std::move(f));
      continue;
    }
    for (const VariableRead& r : f.reads) {
      const auto same = [&](const VariableRead& k) { return k.token == r.token && k.name == r.name; };
      if (std::none_of(known->reads.begin(), known->reads.end(), same)) known->reads.push_back(r);
    }
    known->failure_codes.insert(f.failure_codes.begin(), f.failure_codes.end());
    known->x = f.x, known->y = f.y, known->width = f.width, known->height = f.height;
  }
}

void LiveSession::loop() {
  auto next = Clock::now();
  for (;;) {
    std::vector<std::pair<LiveInput, long>> inputs;
    {
      std::unique_lock lock(inputs_mutex_);
      const auto until = run_.paused ? std::min(next_watch_, Clock::now() + WatchEvery) : std::min(next, next_watch_);
      inputs_cv_.wait_until(lock, until, [&] { return stopping_ || !inputs_.empty(); });
      if (stopping_) return;
      inputs.swap(inputs_);
    }
    bool now = false;
    for (const auto& [input, id] : inputs) {
      now = apply(input) || now;
      if (id != 0) run_.input = id;
    }
    if (Clock::now() >= next_watch_) {
      watcher_.look([this](const std::string& path) { load(path); });
      next_watch_ = Clock::now() + WatchEvery;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (options_.rate * run_.speed)));
    if (!run_.paused && Clock::now() >= next) now = true;
    if (now) {
      update();
      // Keep the beat, but never catch up on updates missed while slow or paused, and after an
      // update out of turn (a press, a step) wait a whole period.
      const auto after = Clock::now();
      next += period;
      if (next <= after || next > after + period) next = after + period;
    }
    if (now || !inputs.empty()) publish();
  }
}

bool LiveSession::apply(const LiveInput& input) {
  if (auto step = std::visit(InputRecorder{}, input)) {
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, SetStep>) panel_->simulator().set_variable(s.token, s.value);
          if constexpr (std::is_same_v<S, NamedStep>) panel_->simulator().set_named(s.name, s.value);
          if constexpr (std::is_same_v<S, FailStep>) panel_->set_failure(s.code, s.active);
          if constexpr (std::is_same_v<S, BrightnessStep>) panel_->brightness = s.value;
        },
        *step);
    std::lock_guard lock(record_mutex_);
    recording_.add(updates_, *step);
    return false;
  }
  if (const auto* press = std::get_if<PressInput>(&input)) {
    // A press calls its area once, at once, and is seen through an update right after it (a
    // repeating area repeats only when held past the hold delay). The gauge drawn last is on top.
    const std::optional<GaugePlace> place = painter_->layout().gauge_at(*panel_, press->x, press->y);
    if (!place) return false;
    const int x = place->gauge_x(press->x);
    const int y = place->gauge_y(press->y);
    try {
      panel_->press(place->name, x, y);
    } catch (const ModuleError& e) {
      fault(e);
    }
    pressed_ = true;
    std::lock_guard lock(record_mutex_);
    recording_.add(updates_, PressStep{place->name, x, y});
    return !run_.paused;
  }
  if (std::holds_alternative<ReleaseInput>(input)) {
    if (!pressed_) return false;
    pressed_ = false;
    panel_->release();
    std::lock_guard lock(record_mutex_);
    recording_.add(updates_, ReleaseStep{});
    return false;
  }
  if (const auto* pause = std::get_if<PauseInput>(&input)) {
    run_.paused = pause->paused;
    return false;
  }
  if (std::holds_alternative<StepInput>(input)) return true;
  if (const auto* speed = std::get_if<SpeedInput>(&input)) run_.speed = std::clamp(speed->speed, MinSpeed, MaxSpeed);
  return false;
}

void LiveSession::update() {
  try {
    panel_->tick();
    panel_->deliver();  // a gauge run elsewhere faults here, not in the drawing
  } catch (const ModuleError& e) {
    fault(e);
  }
  std::lock_guard lock(record_mutex_);
  updates_ = panel_->ticks();
}

// The gauges whose loaded module is at fault leave the panel (those of one copy share its
// storage, which the fault may have left in any state); the others run on.
void LiveSession::fault(const ModuleError& e) {
  const std::string what = e.what();
  const std::string copy = e.file();
  std::string stopped;
  for (WatchedModule& m : watcher_.modules()) {
    if (m.running.empty() || m.running != copy) continue;
    m.error = watcher_.readable(what);
    m.running.clear();
    layout_due_ = true;
    try {
      panel_->remove_gauge(m.gauge.name);
    } catch (const ModuleError&) {
      // Its kill faulted too; it is off the panel all the same.
    }
    log(m.gauge.name, "stopped: " + m.error);
    stopped += (stopped.empty() ? "" : ", ") + m.gauge.name;
    run_.message = stopped + " stopped: " + m.error;
  }
  if (!stopped.empty()) return;
  run_.message = watcher_.readable(what);
  log("", run_.message);
}

// A file still being written (it changed as it was copied, or it is cut short) leaves its
// gauges running as they were: the watcher loads it once it has changed again and holds still.
std::optional<std::vector<std::string>> LiveSession::whole_copies(const std::string& path) {
  std::vector<std::string> copies;
  try {
    copies = watcher_.private_copies(path);
    if (const std::string fault = module_file_fault(copies.front()); !fault.empty()) throw ModuleError(path, fault);
    return copies;
  } catch (const ModuleError& e) {
    std::error_code ec;
    for (const std::string& copy : copies) fs::remove_all(fs::path(copy).parent_path(), ec);
    run_.message =
        fs::path(path).filename().string() + ": " + watcher_.readable(e.what()) + "; it loads once it is whole";
    log("", run_.message);
    return std::nullopt;
  }
}

// Every gauge of the file is loaded again from fresh copies, each loaded copy afresh: they go
// off the panel first and come back in their places. A replay does the same at the recorded
// `reload` of one gauge of each loaded copy.
void LiveSession::load(const std::string& path) {
  const std::optional<std::vector<std::string>> copies = whole_copies(path);
  if (!copies) return;
  std::vector<WatchedModule*> group;
  std::vector<bool> was_on;
  for (WatchedModule& m : watcher_.modules()) {
    if (m.gauge.path != path) continue;
    group.push_back(&m);
    was_on.push_back(panel_->find_gauge(m.gauge.name) != nullptr);
    try {
      panel_->remove_gauge(m.gauge.name);
    } catch (const ModuleError& e) {
      log(m.gauge.name, "killing the old module: " + watcher_.readable(e.what()));
    }
    m.running.clear();
  }
  painter_->forget();  // the new module's records may lie where the old one's were
  layout_due_ = true;
  std::vector<std::string> order;
  for (const WatchedModule& other : watcher_.modules()) order.push_back(other.gauge.name);
  std::vector<std::size_t> reloaded_copies;
  for (std::size_t k = 0; k < group.size(); ++k) {
    WatchedModule& m = *group[k];
    const std::size_t index = panel_->index_among_survivors(order, m.gauge.name);
    try {
      panel_->insert_gauge(index, m.gauge.name, copies->at(m.copy), {m.gauge.x, m.gauge.y}, m.gauge.gauge);
      m.running = copies->at(m.copy);
      m.error.clear();
      run_.message = m.gauge.name + ": reloaded " + fs::path(m.gauge.path).filename().string();
      std::lock_guard lock(record_mutex_);
      // One reload a loaded copy: its replay loads every gauge of that copy again with it.
      if (std::find(reloaded_copies.begin(), reloaded_copies.end(), m.copy) == reloaded_copies.end()) {
        reloaded_copies.push_back(m.copy);
        recording_.add(updates_, ReloadStep{m.gauge.name});
      }
    } catch (const ModuleError& e) {
      m.error = watcher_.readable(e.what());
      run_.message = m.gauge.name + ": " + m.error;
      std::lock_guard lock(record_mutex_);
      if (was_on[k]) recording_.add(updates_, RemoveStep{m.gauge.name});
    }
    log(m.gauge.name, run_.message);
  }
  learn_facts(facts_of(*panel_));
}

void LiveSession::log(const std::string& gauge, const std::string& text) { pending_log_.push_back({gauge, text}); }

// Only the gauges that changed are drawn again; `areas` gets where the picture may differ
// from the one drawn before.
const RgbaImage& LiveSession::draw(std::vector<PixelRect>& areas) {
  areas = painter_->draw_changes(*panel_);
  const RgbaImage& picture = painter_->picture();
  width_ = picture.width;  // a window without a bitmap grows and shrinks with its gauges
  height_ = picture.height;
  return picture;
}

void LiveSession::publish() {
  // The trace file is whole up to what the page shows.
  if (trace_) trace_->flush();
  if (trace_file_.is_open()) trace_file_.flush();
  std::vector<PixelRect> areas;
  const RgbaImage* picture = nullptr;
  try {
    picture = &draw(areas);
  } catch (const std::exception& e) {
    // A picture that cannot be drawn (a bitmap the module lacks) leaves the last one shown.
    if (run_.message.empty()) log("", e.what());
    run_.message = std::string("drawing: ") + watcher_.readable(e.what());
  }
  std::optional<std::string> layout;
  const bool look = Clock::now() >= next_layout_;
  if (layout_due_ || (look && json_.layout_changed(*panel_, painter_->layout(), width_, height_))) {
    layout = json_.layout(*panel_, painter_->layout(), watcher_.modules(), width_, height_, options_.rate);
    layout_due_ = false;
  }
  if (look) next_layout_ = Clock::now() + LayoutEvery;
  std::string state = json_.state(*panel_, run_);
  news_.publish(picture, areas, run_.input, std::move(layout), std::move(state), std::move(pending_log_));
  pending_log_.clear();
}

std::pair<std::string, std::string> LiveSession::record() {
  std::string text;
  {
    std::lock_guard lock(record_mutex_);
    text = recording_.scenario(updates_, options_.record_dir);
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "live-%Y%m%d-%H%M%S", &utc);
  // A new file of its own: a name already taken, by a file or a link planted there, is passed by.
  fs::path path;
  for (int n = 0;; ++n) {
    std::string name = stamp;
    if (n > 0) name.append("-").append(std::to_string(n));
    path = fs::path(options_.record_dir) / name.append(".yaml");
    if (write_new_file(path.string(), text)) break;
    if (n >= 1000) throw std::runtime_error(path.string() + ": cannot write: every name of this second is taken");
  }
  return {fs::absolute(path).string(), text};
}

}  // namespace panelsim
