// The panel of `panelsim live`: gauges stepped at the simulator's rate on a thread of their
// own, inputs from the page applied between updates, and what the page shows published after
// every update (the picture's changed rectangle, the values, the log).
//
// Inputs are queued and applied by the panel's thread in arrival order, each recorded at the
// update count it came after; a press is followed at once by an update, so its effect is seen
// without waiting for the next beat. Module files are watched: a rewritten file is loaded
// again in its gauge's place (killed, loaded, installed, initialized), the variables and the
// rest of the panel untouched; a file that no longer loads leaves its gauge off the panel with
// its error shown, and one still being written (cut short, or changing as it is copied) leaves
// the gauge running as it was (module_watcher.h). What the pages are sent is formed by
// page_json.h and kept for them by page_news.h.
#pragma once

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/gauge_facts.h"
#include "core/module_interface.h"
#include "core/plan.h"
#include "live/log_filter.h"
#include "live/module_watcher.h"
#include "live/page_json.h"
#include "live/page_news.h"
#include "live/recording.h"
#include "panel_cfg/panel_window.h"

namespace panelsim {

class ModuleError;
class Panel;
class PanelPainter;
class Trace;

struct LiveOptions {
  std::vector<LiveGauge> gauges;
  std::vector<PlanStep> initial;         // inputs before the first update
  int width = 0, height = 0;             // 0: around the gauges
  double rate = 18;                      // updates per second at speed 1
  std::string trace_path;                // the live trace as CSV, when not empty
  std::string record_dir = ".";          // where recordings are written
  ModuleOpener opener;                   // opens the modules (unset: each in this process)
  std::vector<std::string> module_dirs;  // where modules were found by name (a recording names them so)
  // A panel.cfg window: drawn over its bitmap, each gauge scaled into its line's box; the
  // gauges are named by their lines' keys.
  std::optional<PanelWindowLayout> window;
  bool strict = false;  // the window's warnings refuse it (PanelConfigError)
};

struct PressInput {
  int x, y;  // panel pixels
};
struct ReleaseInput {};
struct PauseInput {
  bool paused;
};
struct StepInput {};
struct SpeedInput {
  double speed;  // 0.25 to 8
};
using LiveInput = std::variant<SetStep, NamedStep, FailStep, BrightnessStep, PressInput, ReleaseInput, PauseInput,
                               StepInput, SpeedInput>;

class LiveSession {
 public:
  // Loads every gauge and starts the panel (ModuleError when a module does not load).
  explicit LiveSession(LiveOptions options);
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  void run();   // starts the panel's thread
  void stop();  // stops it and kills the gauges

  // Queues an input; `id` (when not 0) comes back in the state once applied.
  void submit(LiveInput input, long id = 0);
  // Why the replay of a recording would refuse `input`, by the check a replay makes of its
  // steps against every gauge that has been on this panel; nothing when it takes it.
  std::optional<std::string> refusal(const LiveInput& input) const;

  // Server-sent events for a page at `cursor`, waiting up to `wait` for news; "" when none,
  // nothing once the session has stopped.
  std::optional<std::string> news(NewsCursor& cursor, std::chrono::milliseconds wait);

  // Writes the session so far as a scenario into the recording folder: {path, text}.
  std::pair<std::string, std::string> record();

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  const RgbaImage& draw(std::vector<PixelRect>& areas);
  void loop();
  bool apply(const LiveInput& input);  // true: update at once
  void update();
  void publish();
  void load(const std::string& path);  // the module file's gauges loaded again
  // Fresh private copies of the file to load (by WatchedModule::copy), when it is whole.
  std::optional<std::vector<std::string>> whole_copies(const std::string& path);
  void fault(const ModuleError& e);
  void log(const std::string& gauge, const std::string& text);
  void learn_facts(std::vector<GaugeFacts> facts);

  LiveOptions options_;
  ModuleWatcher watcher_;  // before the panel, whose modules run from its copies
  std::ofstream trace_file_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<Panel> panel_;
  std::unique_ptr<PanelPainter> painter_;  // through its layout: pictures, presses, mouse areas
  PageJson json_;
  int width_ = 0, height_ = 0;

  // The panel's thread only.
  PanelRun run_;
  bool pressed_ = false;
  std::chrono::steady_clock::time_point next_watch_{};
  std::chrono::steady_clock::time_point next_layout_{};
  bool layout_due_ = true;
  std::vector<LogLine> pending_log_;
  LogFilter log_filter_;

  // What the gauges read and list, of every gauge that has been on the panel (the panel's
  // thread adds, refusal() reads).
  mutable std::mutex facts_mutex_;
  std::vector<GaugeFacts> facts_;

  // Inputs.
  std::mutex inputs_mutex_;
  std::condition_variable inputs_cv_;
  std::vector<std::pair<LiveInput, long>> inputs_;
  bool stopping_ = false;

  // Recording (the panel's thread adds, record() reads).
  std::mutex record_mutex_;
  Recording recording_;
  long updates_ = 0;

  PageNews news_;  // published by the panel's thread, read by the pages'
  std::thread thread_;
};

}  // namespace panelsim
