// The panel of `panelsim live`: gauges stepped at the simulator's rate on a thread of their
// own, inputs from the page applied between updates, and what the page shows published after
// every update (the picture's changed rectangle, the values, the log).
//
// Inputs are queued and applied by the panel's thread in arrival order, each recorded at the
// update count it came after; a press is followed at once by an update, so its effect is seen
// without waiting for the next beat. Module files are watched: a rewritten file is loaded
// again in its gauge's place (killed, loaded, installed, initialized), the variables and the
// rest of the panel untouched; a file that no longer loads leaves its gauge off the panel with
// its error shown. Modules are loaded from private copies, so a build rewriting a file never
// touches the code that runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/module_interface.h"
#include "core/plan.h"
#include "core/temp_folder.h"
#include "draw/panel_layout.h"
#include "live/frame_delta.h"
#include "live/log_filter.h"
#include "live/recording.h"
#include "panel_cfg/panel_window.h"

namespace panelsim {

class Panel;
class PanelPainter;
class Trace;

struct LiveGauge {
  std::string name;
  std::string path;  // the module file
  int x = 0, y = 0;
};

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

// What a page has already received; `LiveSession::news` brings it up to date.
struct NewsCursor {
  long frame = 0;
  long layout = 0;
  long state = 0;
  long log = 0;
};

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

  // Server-sent events for a page at `cursor`, waiting up to `wait` for news; "" when none,
  // nothing once the session has stopped.
  std::optional<std::string> news(NewsCursor& cursor, std::chrono::milliseconds wait);

  // Writes the session so far as a scenario into the recording folder: {path, text}.
  std::pair<std::string, std::string> record();

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Slot {
    LiveGauge gauge;
    std::filesystem::file_time_type seen_time{};
    std::uintmax_t seen_size = 0;
    bool changing = false;  // changed at the last look; loaded once it holds still
    std::string running;    // the private copy in use ("" while off the panel)
    std::string error;
  };
  struct LogLine {
    long number;
    std::string gauge;
    std::string text;
  };

  RgbaImage draw();
  void loop();
  bool apply(const LiveInput& input);  // true: update at once
  void update();
  void publish();
  std::string layout_json();
  std::string state_json() const;
  std::string failure_meaning(std::uint32_t code) const;
  void watch_files();
  void load(Slot& slot);
  void fault(const std::string& what);
  void log(const std::string& gauge, const std::string& text);
  std::string private_copy(const Slot& slot);
  std::string readable(std::string what) const;  // private copies named by their files

  LiveOptions options_;
  TempFolder copies_{std::filesystem::temp_directory_path(), "panelsim-live"};  // private copies of the modules
  long copy_count_ = 0;
  std::ofstream trace_file_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<Panel> panel_;
  std::unique_ptr<PanelPainter> painter_;  // through its layout: pictures, presses, mouse areas
  std::vector<Slot> slots_;
  int width_ = 0, height_ = 0;
  std::set<std::uint32_t> tokens_, failures_;
  std::set<std::string> names_;

  // The panel's thread only.
  bool paused_ = false;
  double speed_ = 1;
  long last_input_ = 0;
  bool pressed_ = false;
  std::string message_;
  std::chrono::steady_clock::time_point next_watch_{};
  std::vector<LogLine> pending_log_;
  LogFilter log_filter_;

  // Inputs.
  std::mutex inputs_mutex_;
  std::condition_variable inputs_cv_;
  std::vector<std::pair<LiveInput, long>> inputs_;
  bool stopping_ = false;

  // Recording (the panel's thread adds, record() reads).
  std::mutex record_mutex_;
  Recording recording_;
  long updates_ = 0;

  // Published news.
  std::mutex news_mutex_;
  std::condition_variable news_cv_;
  RgbaImage picture_;
  std::deque<FrameDelta> frames_;  // the latest few
  long frame_number_ = 0;
  std::string layout_, state_;
  long layout_number_ = 0, state_number_ = 0;
  std::deque<LogLine> log_;
  long log_number_ = 0;
  bool closed_ = false;

  std::thread thread_;
};

}  // namespace panelsim
