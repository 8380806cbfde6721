// panelsim: see and test a gauge module without the simulator.
//
//   panelsim info MODULE
//   panelsim render MODULE [--set VAR=VALUE ...] [--updates N] [--click X,Y ...] -o FILE.png
//   panelsim replay SCENARIO -o DIR [--expect DIR | --update DIR]
//   panelsim compile SCENARIO -o PLAN
//   panelsim run PLAN -o TRACE.csv
//   panelsim live (SCENARIO | PANEL_CFG | MODULE ...) [--port N] [--rate HZ] [--listen ADDRESS]
//   panelsim panel PANEL_CFG -o FILE.png [--window N] [--gauges DIR ...] [--set VAR=VALUE ...] [--updates N]
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/command_faults.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/module_error.h"
#include "core/variable_names.h"
#include "panel_cfg/panel_window.h"
#include "runner/runner_client.h"
#include "runner/runner_session.h"
#include "scenario/scenario.h"

#if PANELSIM_HAVE_DRAW
#include "cli/panel_command.h"
#include "cli/replay_expect.h"
#include "draw/bmp_file.h"
#include "draw/expected_replay.h"
#include "draw/frame_writer.h"
#include "draw/panel_picture.h"
#include "panel_cfg/window_painter.h"
#endif
#if PANELSIM_HAVE_LIVE
#include "cli/live_command.h"
#endif

namespace {

using namespace panelsim;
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

ModuleSearch search_from(const std::vector<std::string>& modules, const std::vector<std::string>& dirs,
                         const std::string& default_dir) {
  ModuleSearch search;
  for (const std::string& pair : modules) {
    const auto eq = pair.find('=');
    search.paths[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  search.directories = dirs;
  search.directories.push_back(default_dir);
  return search;
}

// VAR=VALUE: VAR a token number, a host variable's name or a panel variable's name.
void add_setting(Plan& plan, const std::string& setting) {
  const auto eq = setting.find('=');
  double value = 0;
  if (eq == std::string::npos || eq == 0 || !parse_number(setting.substr(eq + 1), value)) {
    throw CLI::ValidationError("--set", "'" + excerpt(setting) + "' is not VAR=VALUE");
  }
  try {
    plan.steps.push_back(setting_step(setting.substr(0, eq), value));
  } catch (const std::invalid_argument& e) {
    throw CLI::ValidationError("--set " + excerpt(setting), e.what());
  }
  plan.origins.resize(plan.steps.size());
  plan.origins.back() = "--set " + setting;
}

// The system's reason for the last failed file operation.
std::string system_reason() { return std::strerror(errno); }

// Removes what an earlier replay wrote into `dir`, and nothing else; "" or the fault.
std::string clear_earlier_replay(const fs::path& dir) {
  std::error_code ec;
  for (const char* own : {"plan.txt", "trace.csv", "contact_sheet.png"}) {
    fs::remove(dir / own, ec);
    if (ec) return (dir / own).string() + ": " + ec.message();
  }
#if PANELSIM_HAVE_DRAW
  if (!fs::is_directory(dir / "frames", ec)) return "";
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "frames", ec)) {
    if (entry.is_regular_file() && is_frame_file(entry.path())) {
      fs::remove(entry.path(), ec);
      if (ec) return entry.path().string() + ": " + ec.message();
    }
  }
#endif
  return "";
}

// A picture's file name must say PNG, the only format written.
bool names_png(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png";
}

int render(const std::string& module, const std::vector<std::string>& settings, long updates,
           const std::vector<std::string>& clicks, const std::string& output, const std::string& runner) {
#if PANELSIM_HAVE_DRAW
  if (!names_png(output)) {
    std::cerr << "panelsim: " << output << ": render writes PNG pictures only; name the file .png\n";
    return ExitUsage;
  }
  Plan plan;
  const std::string gauge = fs::path(module).stem().string();
  plan.gauges.push_back({gauge, "gauge", 0, 0, module});
  for (const std::string& s : settings) add_setting(plan, s);
  if (!clicks.empty()) {
    plan.steps.push_back(UpdateStep{1});
    for (const std::string& c : clicks) {
      int x = 0, y = 0;
      char tail = 0;
      if (std::sscanf(c.c_str(), "%d,%d%c", &x, &y, &tail) != 2) {
        throw CLI::ValidationError("--click", "'" + c + "' is not X,Y");
      }
      plan.origins.resize(plan.steps.size());
      plan.steps.push_back(PressStep{gauge, x, y});
      plan.origins.push_back("--click " + c);
      plan.steps.push_back(ReleaseStep{});
    }
  }
  plan.steps.push_back(UpdateStep{updates});
  plan.steps.push_back(FrameStep{"render"});
  ModuleSearch search;
  search.paths["gauge"] = module;
  PlanHooks hooks;
  hooks.opener = runner::runner_opener(runner);
  hooks.frame = [&](Panel& panel, const std::string&) {
    const auto [w, h] = panel_extent(panel);
    // Alone, a DrawTransparent gauge's black stays clear in the PNG, as it is on a panel.
    save_png(output, PanelPainter().draw(panel, w, h, rgba(0, 0, 0, 0)));
  };
  return run_command(
      [&] {
        Trace trace;
        hooks.resolve_module = [&](const std::string& m) { return search.resolve(m); };
        hooks.check = true;
        run_plan(plan, trace, hooks);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault),
      on_fault<PlanError>(ExitUsage, [] { return std::string("panelsim: "); }),  // the command line's --set or --click
      on_fault<std::exception>(ExitOutput));                                     // the picture: "FILE: reason"
#else
  (void)module, (void)settings, (void)updates, (void)clicks, (void)output, (void)runner;
  std::cerr << "panelsim: this build has no drawing library\n";
  return ExitUsage;
#endif
}

// What a replay did, for its last line.
struct ReplayCounts {
  long key_events = 0, misses = 0;
  void operator()(const TraceRow& row) {
    if (row.event == "key") ++key_events;
    if (row.event == "miss") ++misses;
  }
};

int replay(const std::string& scenario_path, const std::string& dir, const ModuleSearch& search,
           const std::string& runner, bool every_visible) {
  const auto started = std::chrono::steady_clock::now();
  Scenario scenario;
  const int read = run_command(
      [&] {
        scenario = load_scenario(scenario_path);
        return ExitOk;
      },
      on_fault<PlanError>(ExitBadScenario));
  if (read != ExitOk) return read;
  // A panel.cfg window: its modules from the panel's folder first, then the search folders.
  PanelWindowLayout layout;
  if (!scenario.panel.empty()) {
    const int laid_out = run_command(
        [&] {
          layout =
              lay_out_window(load_panel_config(scenario.panel), scenario.window, search.directories, "--module-dir");
          return ExitOk;
        },
        on_fault<PanelConfigError>(ExitBadScenario));
    if (laid_out != ExitOk) return laid_out;
    for (std::size_t i = 0; i < scenario.plan.gauges.size(); ++i) {
      scenario.plan.gauges[i].module = fs::absolute(layout.module_paths.at(i)).string();
    }
  }
  std::error_code ec;
  fs::create_directories(fs::path(dir) / "frames", ec);
  if (ec) {
    std::cerr << (fs::path(dir) / "frames").string() << ": cannot make the folder: " << ec.message() << "\n";
    return ExitOutput;
  }
  if (const std::string fault = clear_earlier_replay(dir); !fault.empty()) {
    std::cerr << fault << "\n";
    return ExitOutput;
  }
  {
    std::ofstream plan_file(dir + "/plan.txt", std::ios::binary);
    if (plan_file) plan_file << write_plan(scenario.plan);
    if (!plan_file) {
      std::cerr << dir << "/plan.txt: cannot write: " << system_reason() << "\n";
      return ExitOutput;
    }
  }
  Progress progress;
  PlanHooks hooks;
  hooks.opener = runner::runner_opener(runner);
  hooks.progress = [&](long done, long total) { progress(done, total); };
  ReplayCounts counts;
  hooks.row = [&](const TraceRow& row) { counts(row); };
  int frames_written = 0;
#if PANELSIM_HAVE_DRAW
  FrameWriter frames(dir + "/frames", scenario.width, scenario.height, scenario.plan.frame_count());
  hooks.frame = [&](Panel& panel, const std::string& label) { frames(panel, label); };
  if (!scenario.panel.empty()) {
    const int painted = run_command(
        [&] {
          auto window = std::make_shared<WindowPainter>(layout);
          frames.draw_with([window](Panel& panel) { return window->draw(panel); });
          hooks.frame = [&, window](Panel& panel, const std::string& label) {
            if (label == PanelCheckLabel) return window->check(panel);
            frames(panel, label);
          };
          return ExitOk;
        },
        on_fault<BitmapError>(ExitBadScenario, [&] {
          return scenario.panel + ":" + std::to_string(layout.window.file_line) + ": file: ";
        }));
    if (painted != ExitOk) return painted;
    scenario.plan.steps.insert(scenario.plan.steps.begin(), FrameStep{PanelCheckLabel});
  }
#endif
  const int status = run_command(
      [&] {
        const int ran = run_plan_command(scenario.plan, search, dir + "/trace.csv", hooks, every_visible);
#if PANELSIM_HAVE_DRAW
        frames_written = static_cast<int>(frames.written());
        if (ran == ExitOk) frames.finish(dir + "/contact_sheet.png");
#endif
        return ran;
      },
      on_fault<PanelConfigError>(ExitBadScenario),
      on_fault<std::runtime_error>(ExitOutput));  // a frame or the contact sheet: "FILE: reason"
  if (status != ExitOk) return status;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f s", seconds);
  std::cout << "replay: " << scenario.plan.total_updates() << " updates, " << frames_written << " frames, "
            << counts.key_events << " key events, " << counts.misses << " misses, " << took << " -> " << dir << "\n";
  return ExitOk;
}

// info of a 32-bit module: the runner lists its records.
int info_of(const std::string& module, const std::string& runner) {
  if (!runs_out_of_process(module)) return info_command(module);
  return run_command(
      [&] {
        std::cout << runner::RunnerClient(runner, module).info(module);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault));
}

int compile(const std::string& scenario_path, const std::string& output) {
  return run_command(
      [&] {
        const Scenario scenario = load_scenario(scenario_path);
        std::ofstream out(output, std::ios::binary);
        if (out) out << write_plan(scenario.plan);
        if (out) out.close();
        if (!out) {
          std::cerr << output << ": cannot write: " << system_reason() << "\n";
          return ExitOutput;
        }
        return ExitOk;
      },
      on_fault<PlanError>(ExitBadScenario));
}

// A slip on the command line is one line: what is wrong, and where to look when the fault is
// in the command's shape rather than a value (which says what would be right itself).
std::string usage_error(const CLI::App* top, const CLI::Error& e) {
  std::string command = "panelsim";
  for (const CLI::App* sub : top->get_subcommands()) command += " " + sub->get_name();
  std::string line = "panelsim: " + std::string(e.what());
  if (dynamic_cast<const CLI::ValidationError*>(&e) == nullptr) line += " (" + command + " --help)";
  return line + "\n";
}

// A first word that is no command: the commands there are, and the nearest of them.
std::string unknown_command(const CLI::App& app, const std::string& word) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  std::vector<std::string_view> known(names.begin(), names.end());
  const std::string near = nearest_name(word, known);
  std::string line = "panelsim: no command " + word;
  if (!near.empty()) line += " (did you mean " + near + "?)";
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return line + "; the commands are " + list;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"panelsim: load, drive and draw gauge modules without the simulator"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "panelsim " PANELSIM_VERSION);
  app.footer(
      "Exit status: 0 done, 1 a module fault (or, for replay --expect, a replay not as expected), 2 a bad command "
      "line, 3 a module called a service the host does not "
      "provide, 4 a bad scenario or plan, 5 an output that cannot be written.");

  std::string module, output, scenario, plan_path, runner;
  std::vector<std::string> settings, clicks, modules, dirs;
  long updates = 1;
  bool every_visible = false;

  CLI::App* info = app.add_subcommand("info", "list a module's records as the host sees them");
  info->add_option("MODULE", module, "gauge module file")->required();

  CLI::App* render_cmd = app.add_subcommand("render", "draw one gauge to a PNG");
  render_cmd->add_option("MODULE", module, "gauge module file")->required();
  render_cmd->add_option("--set", settings,
                         "host variable (token) or panel variable (name) VAR=VALUE before the first update");
  render_cmd->add_option("--updates", updates, "updates after the clicks (default 1)")
      ->check(CLI::Range(1L, 100000000L));
  render_cmd->add_option("--click", clicks, "press and release at gauge pixel X,Y, after one update");
  render_cmd->add_option("-o,--output", output, "PNG file")->required();

  CLI::App* replay_cmd = app.add_subcommand("replay", "replay a scenario: frames, contact sheet, plan and trace");
  replay_cmd->add_option("SCENARIO", scenario, "scenario file (YAML)")->required()->check(CLI::ExistingFile);
  replay_cmd->add_option("-o,--output", output, "output directory (with --expect or --update: a temporary one)");
  replay_cmd->add_option("--module", modules, "module file for a module name, NAME=PATH");
  replay_cmd->add_option("--module-dir", dirs, "directory searched for modules (then the scenario's own)");
#if PANELSIM_HAVE_DRAW
  ExpectRequest expect;
  CLI::Option* expect_opt = replay_cmd->add_option(
      "--expect", expect.expect,
      "compare the trace and every frame with those in DIR; exit 1 when they differ, writing DIR-diff.html");
  replay_cmd->add_option("--update", expect.update, "make DIR hold this replay's trace and frames, as expected")
      ->excludes(expect_opt);
#endif

  CLI::App* compile_cmd = app.add_subcommand("compile", "compile a scenario into a plan for any build of the host");
  compile_cmd->add_option("SCENARIO", scenario, "scenario file (YAML)")->required()->check(CLI::ExistingFile);
  compile_cmd->add_option("-o,--output", output, "plan file")->required();

  CLI::App* run_cmd = app.add_subcommand("run", "run a plan and write its trace");
  run_cmd->add_option("PLAN", plan_path, "plan file")->required()->check(CLI::ExistingFile);
  run_cmd->add_option("-o,--output", output, "trace file (CSV)")->required();
  run_cmd->add_option("--module", modules, "module file for a module name, NAME=PATH");
  run_cmd->add_option("--module-dir", dirs, "directory searched for modules (then the plan's own)");

#if PANELSIM_HAVE_DRAW
  CLI::App* panel_cmd = app.add_subcommand("panel", "draw one window of an aircraft's panel.cfg to a PNG");
  PanelRequest panel_request;
  std::vector<std::string> panel_settings;
  panel_cmd->add_option("PANEL_CFG", panel_request.config, "the aircraft's panel.cfg")
      ->required()
      ->check(CLI::ExistingFile);
  panel_cmd->add_option("-o,--output", panel_request.output, "PNG file")->required();
  panel_cmd->add_option("--window", panel_request.window, "the [WindowNN] section to draw (default 0)")
      ->check(CLI::Range(0, 99));
  panel_cmd->add_option("--gauges", panel_request.gauge_dirs,
                        "the simulator's Gauges folder, searched after the panel.cfg's own folder");
  panel_cmd->add_option("--set", panel_settings,
                        "host variable (token) or panel variable (name) VAR=VALUE before the first update");
  panel_cmd->add_option("--updates", panel_request.updates, "updates before the picture (default 1)")
      ->check(CLI::Range(1L, 100000000L));
#endif

  std::vector<CLI::App*> gauge_commands = {info, render_cmd, replay_cmd, run_cmd};
#if PANELSIM_HAVE_DRAW
  gauge_commands.push_back(panel_cmd);
#endif
  for (CLI::App* cmd : gauge_commands) {
    cmd->add_option("--runner", runner,
                    "the 32-bit panelsim.exe that runs .gau modules under Wine (default: $PANELSIM_RUNNER, then "
                    "panelsim.exe beside this program, then the win32 build tree's)");
  }
#if PANELSIM_HAVE_LIVE
  LiveCommand live;
  std::vector<std::string> live_modules, live_dirs;
  CLI::App* live_cmd = app.add_subcommand("live", "serve the running panel to a browser on this machine");
  live_cmd->add_option("INPUT", live.inputs, "a scenario (YAML), a panel.cfg, or module files or names")->required();
  live_cmd->add_option("--window", live.window, "of a panel.cfg, the [WindowNN] section to run (default 0)")
      ->check(CLI::Range(0, 99));
  live_cmd->add_option("--port", live.port, "port (default: a free one)")->check(CLI::Range(1, 65535));
  live_cmd->add_option("--rate", live.rate, "updates per second (default 18)")->check(CLI::Range(1.0, 200.0));
  live_cmd->add_option("--listen", live.address,
                       "address to serve, as the browser will write it (default 127.0.0.1, this machine only)");
  live_cmd->add_option("--module", live_modules, "module file for a module name, NAME=PATH");
  live_cmd->add_option("--module-dir,--gauges", live_dirs, "directory searched for modules");
  live_cmd->add_option("--trace", live.trace_path, "write the live trace (CSV) to this file");
  live_cmd->add_option("--runner", runner, "the 32-bit panelsim.exe that runs .gau modules under Wine (as for run)");
  live_cmd->add_option("--record-dir", live.record_dir, "folder for recorded scenarios (default: here)")
      ->check(CLI::ExistingDirectory);
#endif

  for (CLI::App* cmd : {replay_cmd, run_cmd}) {
    cmd->add_flag("--every-visible", every_visible,
                  "trace every element's visibility after every update (by default only its changes)");
    cmd->get_option("--module")->check([](const std::string& s) {
      return s.find('=') == std::string::npos || s.front() == '=' ? "NAME=PATH expected" : "";
    });
  }

  app.failure_message(usage_error);
  if (argc > 1 && argv[1][0] != '-') {
    const auto subs = app.get_subcommands([&](const CLI::App* sub) { return sub->check_name(argv[1]); });
    if (subs.empty()) {
      std::cerr << unknown_command(app, argv[1]) << "\n";
      return ExitUsage;
    }
  }
  try {
    app.parse(argc, argv);
    if (*info) return info_of(module, runner);
    if (*render_cmd) return render(module, settings, updates, clicks, output, runner);
    if (*replay_cmd) {
      const ModuleSearch search = search_from(modules, dirs, fs::path(scenario).parent_path().string());
      auto replay_into = [&](const std::string& dir) { return replay(scenario, dir, search, runner, every_visible); };
#if PANELSIM_HAVE_DRAW
      if (!expect.expect.empty() || !expect.update.empty()) {
        expect.output = output;
        return replay_expecting(expect, replay_into);
      }
#endif
      if (output.empty()) throw CLI::RequiredError("--output");
      return replay_into(output);
    }
    if (*compile_cmd) return compile(scenario, output);
#if PANELSIM_HAVE_LIVE
    if (*live_cmd) {
      const bool one_scenario = live.inputs.size() == 1 && fs::path(live.inputs[0]).extension() == ".yaml";
      live.search = search_from(live_modules, live_dirs,
                                one_scenario ? fs::path(live.inputs[0]).parent_path().string() : std::string("."));
      live.runner = runner;
      return live_command(live);
    }
#endif
#if PANELSIM_HAVE_DRAW
    if (*panel_cmd) {
      Plan settings;
      for (const std::string& s : panel_settings) add_setting(settings, s);
      panel_request.settings = settings.steps;
      panel_request.runner = runner;
      if (!names_png(panel_request.output)) {
        std::cerr << "panelsim: " << panel_request.output << ": panel writes PNG pictures only; name the file .png\n";
        return ExitUsage;
      }
      return panel_command(panel_request);
    }
#endif
    if (*run_cmd) {
      return run_command(
          [&] {
            PlanHooks hooks;
            hooks.opener = runner::runner_opener(runner);
            return run_plan_command(load_plan(plan_path),
                                    search_from(modules, dirs, fs::path(plan_path).parent_path().string()), output,
                                    hooks, every_visible);
          },
          on_fault<PlanError>(ExitBadScenario));
    }
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? ExitOk : ExitUsage;
  }
  return ExitUsage;
}
