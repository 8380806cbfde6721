// panelsim replay: a scenario run to its end, with its frames, contact sheet, plan and trace.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "cli/command_faults.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/limits.h"
#include "core/module_error.h"
#include "core/output_file.h"
#include "core/temp_folder.h"
#include "panel_cfg/panel_window.h"
#include "runner/runner_ahead.h"
#include "runner/runner_session.h"
#include "scenario/scenario.h"

#if PANELSIM_HAVE_DRAW
#include "cli/panel_command.h"
#include "draw/bmp_file.h"
#include "draw/expected_replay.h"
#include "draw/frame_writer.h"
#include "draw/work_queue.h"
#include "panel_cfg/window_layout.h"
#endif

namespace panelsim {
namespace {

namespace fs = std::filesystem;

// A progress bar on stderr, only when it is a terminal.
class Progress {
 public:
  Progress() : shown_(isatty(2) != 0) {}
  ~Progress() {
    if (shown_ && drawn_) std::fputc('\n', stderr);
  }
  void operator()(long done, long total) {
    if (!shown_ || total <= 0) return;
    const int width = 40;
    const int filled = static_cast<int>(width * done / total);
    if (filled == last_ && done != total) return;
    last_ = filled;
    drawn_ = true;
    std::fprintf(stderr, "\r[%s%s] %ld/%ld updates", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), '.').c_str(), done, total);
    std::fflush(stderr);
  }

 private:
  bool shown_;
  bool drawn_ = false;
  int last_ = -1;
};

// Removes each file, a few at a time where the drawing library's threads are there: a disc that
// frees the blocks of a file as it is removed takes milliseconds over each. "" or the first fault.
std::string remove_files(const std::vector<fs::path>& files) {
  std::vector<std::error_code> faults(files.size());
  const auto remove = [&](std::size_t i) { fs::remove(files[i], faults[i]); };
#if PANELSIM_HAVE_DRAW
  constexpr int MostRemovingThreads = 8;
  for_each_at_once(files.size(), MostRemovingThreads, remove);
#else
  for (std::size_t i = 0; i < files.size(); ++i) remove(i);
#endif
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (faults[i]) return files[i].string() + ": " + faults[i].message();
  }
  return "";
}

// Removes what an earlier replay wrote into `dir`, and nothing else; "" or the fault.
std::string clear_earlier_replay(const fs::path& dir) {
  std::vector<fs::path> earlier;
  for (const char* own : {"plan.txt", "trace.csv", "contact_sheet.png"}) earlier.push_back(dir / own);
#if PANELSIM_HAVE_DRAW
  std::error_code ec;
  if (fs::is_directory(dir / "frames", ec)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "frames", ec)) {
      if (entry.is_regular_file() && is_frame_file(entry.path())) earlier.push_back(entry.path());
    }
    if (ec) return (dir / "frames").string() + ": " + ec.message();
  }
#endif
  return remove_files(earlier);
}

// Moves a finished replay's outputs from `work` into `dir`, in place of an earlier replay's;
// "" or the fault.
std::string publish_replay(const fs::path& work, const fs::path& dir) {
  if (std::string fault = clear_earlier_replay(dir); !fault.empty()) return fault;
  std::error_code ec;
  const auto move = [&](const fs::path& from, const fs::path& to) {
    fs::rename(from, to, ec);
    return ec ? to.string() + ": cannot write: " + ec.message() : std::string();
  };
  for (const char* own : {"plan.txt", "trace.csv", "contact_sheet.png"}) {
    if (!fs::exists(work / own, ec)) continue;
    if (std::string fault = move(work / own, dir / own); !fault.empty()) return fault;
  }
  // An emptied frames folder is replaced by the new one in one rename, not a rename a frame;
  // one that holds other files too, or is a link, gets the frames one by one.
  const fs::path frames = dir / "frames";
  if (!fs::is_symlink(frames, ec) && fs::is_empty(frames, ec) && fs::remove(frames, ec))
    return move(work / "frames", frames);
  for (const fs::directory_entry& entry : fs::directory_iterator(work / "frames", ec)) {
    if (std::string fault = move(entry.path(), frames / entry.path().filename()); !fault.empty()) return fault;
  }
  return ec ? (work / "frames").string() + ": " + ec.message() : "";
}

}  // namespace

int replay_command(const std::string& scenario_path, const std::string& dir, const ModuleSearch& search,
                   const std::string& runner, bool every_visible, long frames_every) {
  const auto started = std::chrono::steady_clock::now();
  Scenario scenario;
  const int read = run_command(
      [&] {
        scenario = stream_scenario(scenario_path);
        if (frames_every > 0) scenario.plan.frame_every = frames_every;
        return ExitOk;
      },
      on_fault<PlanError>(ExitBadScenario));
  if (read != ExitOk) return read;
  // A panel.cfg window as `panel` and `live` take it (so a live recording replays): its modules
  // from the panel's folder first, then the search folders; what is not there is a placeholder
  // with its warning line.
  PanelWindowLayout layout;
  if (!scenario.panel.empty()) {
    const int laid_out = run_command(
        [&] {
          const PanelConfig config = load_panel_config(scenario.panel);
          layout = lay_out_window(config, scenario.window, search.directories);
          for (const PanelNote& n : config.warnings_for(scenario.window))
            std::cerr << config.where(n.line) << n.what << "\n";
          for (const PanelNote& n : layout.warnings) std::cerr << config.where(n.line) << n.what << "\n";
          scenario.plan.gauges = window_gauges(layout);
          // Found from here, not from the search folders.
          for (PlanGauge& g : scenario.plan.gauges) g.module = fs::absolute(g.module).string();
          return ExitOk;
        },
        on_fault<PanelConfigError>(ExitBadScenario));
    if (laid_out != ExitOk) return laid_out;
  }
  // Wine starts while the scenario's steps are compiled into plan.txt.
  runner::start_runner_ahead(runner, scenario.plan.gauges, search);
  std::error_code ec;
  fs::create_directories(fs::path(dir) / "frames", ec);
  if (ec) {
    std::cerr << (fs::path(dir) / "frames").string() << ": cannot make the folder: " << ec.message() << "\n";
    return ExitOutput;
  }
  // Everything is written into a fresh folder and replaces the earlier replay's outputs only
  // once the replay is done: one that fails or is killed leaves them as they were.
  std::unique_ptr<TempFolder> work_folder;
  try {
    work_folder = std::make_unique<TempFolder>(dir, ".replay");
    fs::create_directory(work_folder->path() / "frames");
    write_whole_file((work_folder->path() / "plan.txt").string(),
                     [&](std::ostream& out) { write_plan(out, scenario.plan); });
  } catch (const std::runtime_error& e) {
    std::cerr << e.what() << "\n";
    return ExitOutput;
  }
  const std::string work = work_folder->path().string();
  Progress progress;
  PlanHooks hooks;
  hooks.opener = runner::runner_opener(runner);
  hooks.progress = [&](long done, long total) { progress(done, total); };
  long key_events = 0, misses = 0;  // for the last line
  hooks.traced = [&](const Trace& trace) {
    key_events = trace.count("key");
    misses = trace.count("miss");
  };
  int frames_written = 0;
#if PANELSIM_HAVE_DRAW
  const long frame_count = scenario.plan.frame_count();  // the scenario's own, before the check below
  std::unique_ptr<PanelPainter> painter;
  std::vector<UnheldGauge> unheld;  // lines whose module lacks their gauge: placeholders
  if (scenario.panel.empty()) {
    painter = std::make_unique<PanelPainter>(plain_layout(scenario.plan.gauges, scenario.width, scenario.height));
  } else {
    const int painted = run_command(
        [&] {
          painter = std::make_unique<PanelPainter>(window_layout(layout));
          return ExitOk;
        },
        on_fault<BitmapError>(ExitBadScenario, [&] {
          return scenario.panel + ":" + std::to_string(layout.window.file_line) + ": file: ";
        }));
    if (painted != ExitOk) return painted;
    if (scenario.plan.stream) {
      scenario.plan.stream = [steps = scenario.plan.stream] { return step_then(FrameStep{PanelCheckLabel}, steps()); };
    } else {
      scenario.plan.steps.insert(scenario.plan.steps.begin(), FrameStep{PanelCheckLabel});
    }
    hooks.not_held = [&](const PlanGauge& g, const std::vector<std::string>& held) {
      unheld.push_back({g.name, held});
    };
  }
  PanelPainter& window = *painter;  // checks the window's gauges once they are loaded
  FrameWriter frames(work + "/frames", work + "/contact_sheet.png", frame_count, std::move(painter));
  hooks.frame = [&](Panel& panel, const std::string& label) {
    if (label == PanelCheckLabel) {
      for (const PanelNote& n : check_window_gauges(layout, unheld, window)) {
        std::cerr << scenario.panel << ":" << n.line << ": " << n.what << "\n";
      }
      return;
    }
    frames(panel, label);
  };
#endif
  const int status = run_command(
      [&] {
        const int ran = run_plan_command(scenario.plan, search, work + "/trace.csv", hooks, every_visible);
#if PANELSIM_HAVE_DRAW
        frames_written = static_cast<int>(frames.written());
        if (ran == ExitOk) frames.finish();
#endif
        if (ran == ExitOk) {
          if (const std::string fault = publish_replay(work, dir); !fault.empty()) {
            std::cerr << fault << "\n";
            return ExitOutput;
          }
        }
        return ran;
      },
      on_fault<PanelConfigError>(ExitBadScenario),
      on_fault<LimitError>(ExitBadScenario, [&] { return scenario_path + ": "; }),
      on_fault<ModuleError>(ExitModuleFault),     // a gauge that could not be drawn, found as the frames finish
      on_fault<std::runtime_error>(ExitOutput));  // a frame or the contact sheet: "FILE: reason"
  if (status != ExitOk) return status;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f s", seconds);
  std::cout << "replay: " << scenario.plan.total_updates() << " updates, " << frames_written << " frames, "
            << key_events << " key events, " << misses << " misses, " << took << " -> " << dir << "\n";
  return ExitOk;
}

}  // namespace panelsim
