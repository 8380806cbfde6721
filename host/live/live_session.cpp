#include "live/live_session.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "core/failure_effects.h"
#include "core/gauge_facts.h"
#include "core/module_error.h"
#include "core/output_file.h"
#include "core/panel.h"
#include "core/trace.h"
#include "draw/base64.h"
#include "draw/panel_painter.h"
#include "host_vocabulary.h"
#include "live/panel_facts.h"
#include "live/variable_controls.h"
#include "panel_cfg/panel_notes.h"
#include "panel_cfg/window_layout.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr std::size_t KeptFrames = 8;  // a page further behind gets a whole frame
constexpr std::size_t KeptLogLines = 400;
constexpr std::size_t LogLinesPerEvent = 300;
constexpr auto WatchEvery = std::chrono::milliseconds(200);  // a rebuilt module loads within 2 looks
constexpr double MinSpeed = 0.25, MaxSpeed = 8;

std::string event(const char* name, const std::string& data) {
  return std::string("event: ") + name + "\ndata: " + data + "\n\n";
}

json control_json(const VariableControl& c) {
  return {{"min", c.min},         {"max", c.max}, {"step", c.step}, {"per_unit", 1 / c.scale},
          {"unit", c.shown_unit}, {"mhz", c.mhz}};
}

// Plain JSON numbers: a value that is not finite is shown as null.
json number_json(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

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

LiveSession::LiveSession(LiveOptions options) : options_(std::move(options)) {
  if (!options_.trace_path.empty()) {
    trace_file_.open(options_.trace_path, std::ios::binary);
    if (!trace_file_) throw std::runtime_error(options_.trace_path + ": cannot write the trace");
  }
  trace_ = std::make_unique<Trace>(options_.trace_path.empty() ? nullptr : &trace_file_);
  trace_->observer = [this](const TraceRow& row) {
    if (log_filter_.shows(row)) log(row.gauge, to_csv(row));
  };
  panel_ = std::make_unique<Panel>(*trace_);
  panel_->hold_delay = gauge::hold_delay_updates(options_.rate);
  panel_->set_opener(options_.opener);
  std::vector<PlanGauge> recorded;
  for (const LiveGauge& g : options_.gauges) {
    Slot slot;
    slot.gauge = g;
    std::error_code ec;
    slot.seen_time = fs::last_write_time(g.path, ec);
    slot.seen_size = fs::file_size(g.path, ec);
    slot.running = private_copy(slot);
    try {
      panel_->add_gauge(g.name, slot.running, {g.x, g.y});
    } catch (const ModuleError& e) {
      throw ModuleError(g.path, readable(e.what()));
    }
    slots_.push_back(std::move(slot));
    recorded.push_back({g.name, fs::absolute(g.path).string(), g.x, g.y});
  }
  if (options_.window) {
    painter_ = std::make_unique<PanelPainter>(window_layout(*options_.window));
    report_notes(options_.window->config_path, check_window_gauges(*options_.window, *panel_, *painter_),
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
    trace_elements(facts_of(*panel_), *trace_);
  } catch (const ModuleError& e) {
    throw ModuleError("panel", readable(e.what()));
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
  {
    std::lock_guard lock(news_mutex_);
    closed_ = true;
  }
  news_cv_.notify_all();
  if (panel_) {
    try {
      panel_->stop();
    } catch (const ModuleError&) {
      // A gauge that faults as it is killed changes nothing now.
    }
  }
  if (trace_file_.is_open()) trace_file_.flush();
}

void LiveSession::submit(LiveInput input, long id) {
  {
    std::lock_guard lock(inputs_mutex_);
    inputs_.emplace_back(std::move(input), id);
  }
  inputs_cv_.notify_all();
}

void LiveSession::loop() {
  auto next = Clock::now();
  for (;;) {
    std::vector<std::pair<LiveInput, long>> inputs;
    {
      std::unique_lock lock(inputs_mutex_);
      const auto until = paused_ ? std::min(next_watch_, Clock::now() + WatchEvery) : std::min(next, next_watch_);
      inputs_cv_.wait_until(lock, until, [&] { return stopping_ || !inputs_.empty(); });
      if (stopping_) return;
      inputs.swap(inputs_);
    }
    bool now = false;
    for (const auto& [input, id] : inputs) {
      now = apply(input) || now;
      if (id != 0) last_input_ = id;
    }
    if (Clock::now() >= next_watch_) {
      watch_files();
      next_watch_ = Clock::now() + WatchEvery;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (options_.rate * speed_)));
    if (!paused_ && Clock::now() >= next) now = true;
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
      fault(e.what());
    }
    pressed_ = true;
    std::lock_guard lock(record_mutex_);
    recording_.add(updates_, PressStep{place->name, x, y});
    return !paused_;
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
    paused_ = pause->paused;
    return false;
  }
  if (std::holds_alternative<StepInput>(input)) return true;
  if (const auto* speed = std::get_if<SpeedInput>(&input)) speed_ = std::clamp(speed->speed, MinSpeed, MaxSpeed);
  return false;
}

void LiveSession::update() {
  try {
    panel_->tick();
    panel_->deliver();  // a gauge run elsewhere faults here, not in the drawing
  } catch (const ModuleError& e) {
    fault(e.what());
  }
  std::lock_guard lock(record_mutex_);
  updates_ = panel_->ticks();
}

// A gauge at fault leaves the panel; the others run on.
void LiveSession::fault(const std::string& what) {
  for (Slot& slot : slots_) {
    if (slot.running.empty() || what.find(slot.running) == std::string::npos) continue;
    slot.error = readable(what);
    slot.running.clear();
    try {
      panel_->remove_gauge(slot.gauge.name);
    } catch (const ModuleError&) {
      // Its kill faulted too; it is off the panel all the same.
    }
    log(slot.gauge.name, "stopped: " + slot.error);
    message_ = slot.gauge.name + " stopped: " + slot.error;
    return;
  }
  message_ = readable(what);
  log("", message_);
}

void LiveSession::watch_files() {
  for (Slot& slot : slots_) {
    std::error_code ec;
    const auto time = fs::last_write_time(slot.gauge.path, ec);
    if (ec) continue;  // gone for now, perhaps being rewritten
    const auto size = fs::file_size(slot.gauge.path, ec);
    if (ec) continue;
    if (time != slot.seen_time || size != slot.seen_size) {
      slot.seen_time = time;
      slot.seen_size = size;
      slot.changing = true;  // load once the writer is done
    } else if (slot.changing) {
      slot.changing = false;
      load(slot);
    }
  }
}

void LiveSession::load(Slot& slot) {
  const bool was_on = panel_->find_gauge(slot.gauge.name) != nullptr;
  try {
    panel_->remove_gauge(slot.gauge.name);
  } catch (const ModuleError& e) {
    log(slot.gauge.name, "killing the old module: " + readable(e.what()));
  }
  slot.running.clear();
  std::vector<std::string> order;
  for (const Slot& s : slots_) order.push_back(s.gauge.name);
  const std::size_t index = panel_->index_among_survivors(order, slot.gauge.name);
  try {
    const std::string copy = private_copy(slot);
    panel_->insert_gauge(index, slot.gauge.name, copy, {slot.gauge.x, slot.gauge.y});
    slot.running = copy;
    slot.error.clear();
    message_ = slot.gauge.name + ": reloaded " + fs::path(slot.gauge.path).filename().string();
    std::lock_guard lock(record_mutex_);
    recording_.add(updates_, ReloadStep{slot.gauge.name});
  } catch (const ModuleError& e) {
    slot.error = readable(e.what());
    message_ = slot.gauge.name + ": " + slot.error;
    std::lock_guard lock(record_mutex_);
    if (was_on) recording_.add(updates_, RemoveStep{slot.gauge.name});
  }
  log(slot.gauge.name, message_);
}

std::string LiveSession::private_copy(const Slot& slot) {
  const fs::path folder = copies_.path() / std::to_string(++copy_count_);
  fs::create_directories(folder);
  const fs::path copy = folder / fs::path(slot.gauge.path).filename();
  std::error_code ec;
  fs::copy_file(slot.gauge.path, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) throw ModuleError(slot.gauge.path, "cannot be read: " + ec.message());
  // A writer still at work: the copy may be half the file. The watcher sees the new stamp and
  // loads the file again once it holds still.
  const auto time = fs::last_write_time(slot.gauge.path, ec);
  const auto size = fs::file_size(slot.gauge.path, ec);
  if (ec || time != slot.seen_time || size != slot.seen_size || fs::file_size(copy, ec) != size) {
    throw ModuleError(slot.gauge.path, "changed while it was being copied; it loads once it holds still");
  }
  return copy.string();
}

std::string LiveSession::readable(std::string what) const {
  for (const Slot& slot : slots_) {
    for (std::size_t at; !slot.running.empty() && (at = what.find(slot.running)) != std::string::npos;) {
      what.replace(at, slot.running.size(), slot.gauge.path);
    }
  }
  const std::string prefix = copies_.path().string() + "/";
  for (std::size_t at; (at = what.find(prefix)) != std::string::npos;) {
    const std::size_t end = what.find('/', at + prefix.size());
    what.erase(at, end == std::string::npos ? what.size() - at : end + 1 - at);
  }
  return what;
}

void LiveSession::log(const std::string& gauge, const std::string& text) { pending_log_.push_back({0, gauge, text}); }

std::string LiveSession::layout_json() {
  const ReadVariables read = read_variables(*panel_);
  tokens_.insert(read.tokens.begin(), read.tokens.end());
  names_.insert(read.names.begin(), read.names.end());
  names_.insert(gauge::LightVariable);
  const std::set<std::uint32_t> codes = failure_codes(*panel_);
  failures_.insert(codes.begin(), codes.end());
  json j;
  j["width"] = width_;
  j["height"] = height_;
  j["rate"] = options_.rate;
  j["gauges"] = json::array();
  const std::vector<GaugePlace> places = painter_->layout().places(*panel_);
  const auto place_of = [&](const std::string& name) {
    return std::find_if(places.begin(), places.end(), [&](const GaugePlace& p) { return p.name == name; });
  };
  for (const Slot& slot : slots_) {
    const auto place = place_of(slot.gauge.name);
    const bool shown = place != places.end();
    j["gauges"].push_back({{"name", slot.gauge.name},
                           {"module", fs::path(slot.gauge.path).filename().string()},
                           {"x", shown ? place->box.x : slot.gauge.x},
                           {"y", shown ? place->box.y : slot.gauge.y},
                           {"width", shown ? place->box.width : 0},
                           {"height", shown ? place->box.height : 0},
                           {"error", slot.error}});
  }
  j["spots"] = json::array();
  for (const MouseSpot& s : mouse_spots(*panel_)) {
    const auto place = place_of(s.gauge);
    if (place == places.end()) continue;
    // In panel pixels, through the gauge's scale into its box.
    j["spots"].push_back({{"gauge", s.gauge},
                          {"x", place->panel_x(s.x)},
                          {"y", place->panel_y(s.y)},
                          {"width", place->panel_x(s.x + s.width) - place->panel_x(s.x)},
                          {"height", place->panel_y(s.y + s.height) - place->panel_y(s.y)},
                          {"cursor", s.cursor},
                          {"repeat", s.repeat}});
  }
  j["variables"] = json::array();
  for (std::uint32_t token : tokens_) {
    const gauge::HostVariable* v = gauge::find_host_variable(token);
    j["variables"].push_back({{"token", token},
                              {"name", v != nullptr ? v->name : ""},
                              {"meaning", v != nullptr ? v->meaning : "a variable this host has no name for"},
                              {"unit", v != nullptr ? v->unit : ""},
                              {"integer", gauge::is_integer_token(token)},
                              {"control", control_json(control_for_token(token))}});
  }
  j["named"] = json::array();
  for (const std::string& name : names_) {
    j["named"].push_back({{"name", name}, {"control", control_json(control_for_name(name))}});
  }
  j["failures"] = json::array();
  for (std::uint32_t code : failures_) j["failures"].push_back({{"code", code}, {"meaning", failure_meaning(code)}});
  j["log_header"] = "update,gauge,element,event,value,detail";
  return j.dump();
}

// "asi: frozen: 6 needles, 10 moving images (#3-#18); nav1: ..." for the gauges on the panel.
std::string LiveSession::failure_meaning(std::uint32_t code) const {
  std::string text;
  for (const auto& g : panel_->gauges()) {
    const std::vector<ElementDescription>& elements = g->description().elements;
    for (const FailureEffect& e : failure_effects(elements)) {
      if (e.code == code) text += (text.empty() ? "" : "; ") + g->name() + ": " + describe_effect(e, elements);
    }
  }
  return text.empty() ? "no gauge on the panel reacts to it now" : text;
}

std::string LiveSession::state_json() const {
  json j;
  j["update"] = panel_->ticks();
  j["paused"] = paused_;
  j["speed"] = speed_;
  j["input"] = last_input_;
  j["brightness"] = number_json(panel_->brightness);
  json values = json::object();
  for (std::uint32_t token : tokens_) {
    const double v = gauge::is_integer_token(token) ? panel_->simulator().value_of(token).whole
                                                    : panel_->simulator().variable(token);
    values[std::to_string(token)] = number_json(v);
  }
  j["values"] = values;
  json named = json::object();
  for (const std::string& name : names_) {
    const std::int32_t* storage = panel_->simulator().find_named(name);
    named[name] = storage != nullptr ? *storage : 0;
  }
  j["named"] = named;
  json active = json::array();
  for (std::uint32_t code : failures_) {
    if (panel_->failure_active(code)) active.push_back(code);
  }
  j["failures"] = active;
  j["message"] = message_;
  return j.dump();
}

RgbaImage LiveSession::draw() {
  RgbaImage picture = painter_->draw(*panel_);
  width_ = picture.width;  // a window without a bitmap grows and shrinks with its gauges
  height_ = picture.height;
  return picture;
}

void LiveSession::publish() {
  if (trace_file_.is_open()) trace_file_.flush();  // the trace file is whole up to what the page shows
  RgbaImage picture;
  try {
    picture = draw();
  } catch (const std::exception& e) {
    // A picture that cannot be drawn (a bitmap the module lacks) leaves the last one shown.
    if (message_.empty()) log("", e.what());
    message_ = std::string("drawing: ") + readable(e.what());
    std::lock_guard lock(news_mutex_);
    picture = picture_;
  }
  std::string layout = layout_json();
  std::string state = state_json();
  std::optional<FrameDelta> frame;
  {
    std::lock_guard lock(news_mutex_);
    if (auto rect = changed_rect(picture_, picture)) frame = FrameDelta{0, last_input_, *rect, {}};
  }
  if (frame) frame->png = base64(encode_rect(picture, frame->rect));
  {
    std::lock_guard lock(news_mutex_);
    if (frame) {
      frame->number = ++frame_number_;
      frames_.push_back(std::move(*frame));
      if (frames_.size() > KeptFrames) frames_.pop_front();
      picture_ = std::move(picture);
    }
    if (layout != layout_) {
      layout_ = std::move(layout);
      ++layout_number_;
    }
    if (state != state_) {
      state_ = std::move(state);
      ++state_number_;
    }
    for (LogLine& line : pending_log_) {
      line.number = ++log_number_;
      log_.push_back(std::move(line));
      if (log_.size() > KeptLogLines) log_.pop_front();
    }
  }
  pending_log_.clear();
  news_cv_.notify_all();
}

std::optional<std::string> LiveSession::news(NewsCursor& cursor, std::chrono::milliseconds wait) {
  std::unique_lock lock(news_mutex_);
  news_cv_.wait_for(lock, wait, [&] {
    return closed_ || cursor.frame != frame_number_ || cursor.layout != layout_number_ ||
           cursor.state != state_number_ || cursor.log != log_number_;
  });
  if (closed_) return std::nullopt;
  std::string out;
  if (cursor.layout != layout_number_) {
    out += event("layout", layout_);
    cursor.layout = layout_number_;
  }
  if (cursor.frame != frame_number_) {
    const bool behind = frames_.empty() || cursor.frame == 0 || cursor.frame < frames_.front().number - 1;
    if (behind) {
      // A whole frame; encoded here, on the page's own thread.
      const RgbaImage picture = picture_;
      const long number = frame_number_;
      const long input = frames_.empty() ? 0 : frames_.back().input;
      lock.unlock();
      const json j = {{"number", number},
                      {"input", input},
                      {"x", 0},
                      {"y", 0},
                      {"width", picture.width},
                      {"height", picture.height},
                      {"png", base64(encode_rect(picture, {0, 0, picture.width, picture.height}))}};
      lock.lock();
      out += event("frame", j.dump());
      cursor.frame = number;
    } else {
      for (const FrameDelta& f : frames_) {
        if (f.number <= cursor.frame) continue;
        const json j = {{"number", f.number},    {"input", f.input},        {"x", f.rect.x}, {"y", f.rect.y},
                        {"width", f.rect.width}, {"height", f.rect.height}, {"png", f.png}};
        out += event("frame", j.dump());
        cursor.frame = f.number;
      }
    }
  }
  if (cursor.state != state_number_) {
    out += event("state", state_);
    cursor.state = state_number_;
  }
  if (cursor.log != log_number_) {
    json lines = json::array();
    for (const LogLine& line : log_) {
      if (line.number > cursor.log && line.number > log_number_ - static_cast<long>(LogLinesPerEvent)) {
        lines.push_back({{"gauge", line.gauge}, {"text", line.text}});
      }
    }
    out += event("log", lines.dump());
    cursor.log = log_number_;
  }
  return out;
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
