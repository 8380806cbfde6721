// panelsim: see and test a gauge module without the simulator.
//
//   panelsim info MODULE
//   panelsim render MODULE [--gauge NAME] [--set VAR=VALUE ...] [--updates N] [--click X,Y ...] -o FILE.png
//   panelsim replay SCENARIO -o DIR [--frames N] [--expect DIR | --update DIR]
//   panelsim compile SCENARIO -o PLAN
//   panelsim run PLAN -o TRACE.csv
//   panelsim live (SCENARIO | PANEL_CFG | MODULE ...) [--port N] [--rate HZ] [--listen ADDRESS] [--strict]
//   panelsim panel PANEL_CFG -o FILE.png [--window N] [--gauges DIR ...] [--set VAR=VALUE ...] [--updates N]
//   panelsim panel PANEL_CFG --all -o DIR [--strict] ...
//   panelsim check PANEL_CFG [--gauges DIR ...]
//   panelsim runner (--serve [--idle SECONDS] | --stop) [--runner PATH]
//
// This file reads the command line and hands it to the command, each in a file of its own.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "core/variable_names.h"
#include "runner/runner_server.h"

#if PANELSIM_HAVE_DRAW
#include "cli/check_command.h"
#include "cli/panel_command.h"
#include "cli/replay_expect.h"
#endif
#if PANELSIM_HAVE_LIVE
#include "cli/live_command.h"
#endif

namespace {

using namespace panelsim;
namespace fs = std::filesystem;

// A slip on the command line is one line: what is wrong, and where to look when the fault is
// in the command's shape rather than a value (which says what would be right itself).
std::string usage_error(const CLI::App* top, const CLI::Error& e) {
  // get_subcommands() without a filter gives the subcommands parsed so far, so a slip after
  // "replay" points to "panelsim replay --help", and one before any command to "panelsim --help".
  std::string command = "panelsim";
  for (const CLI::App* sub : top->get_subcommands()) command += " " + sub->get_name();
  std::string line = "panelsim: " + std::string(e.what());
  // ValidationError is the fault of a value and already says what was expected, so only the other
  // kinds get the pointer to --help.
  if (dynamic_cast<const CLI::ValidationError*>(&e) == nullptr) line += " (" + command + " --help)";
  return line + "\n";
}

// A first word that is no command: the commands there are, and the nearest of them.
std::string unknown_command(const CLI::App& app, const std::string& word) {
  std::vector<std::string> names;
  // The filter that accepts everything matters: without one, only parsed subcommands come back,
  // and here nothing has been parsed yet.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  // These views point into names, which must not change while known is in use.
  std::vector<std::string_view> known(names.begin(), names.end());
  const std::string near = nearest_name(word, known);
  std::string line = "panelsim: no command " + word;
  // An empty result means no name was near enough, and the guess is left out; the full list
  // follows either way.
  if (!near.empty()) line += " (did you mean " + near + "?)";
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return line + "; the commands are " + list;
}

}  // namespace

// Declares every command and option, parses once, then hands over to the one command that was
// given. Options are bound to local variables by reference, so those must be declared before their
// option and outlive the parse.
int main(int argc, char** argv) {
  CLI::App app{"panelsim: load, drive and draw gauge modules without the simulator"};
  // Exactly one subcommand must be given, which is why the dispatch below can take the first one
  // that matches.
  app.require_subcommand(1);
  app.set_version_flag("--version", "panelsim " PANELSIM_VERSION);
  app.footer(
      "Exit status: 0 done, 1 a module fault (or, for replay --expect, a replay not as expected), 2 a bad command "
      "line, 3 a module called a service the host does not "
      "provide, 4 a bad scenario or plan, 5 an output that cannot be written.");

  // Several commands bind the same variables, such as output and runner. They cannot clash,
  // because one run parses one command; a variable's meaning depends on which command that was.
  std::string module, output, scenario, plan_path, runner;
  std::vector<std::string> modules, dirs;
  bool every_visible = false;

  CLI::App* info = app.add_subcommand("info", "list a module's records as the host sees them");
  info->add_option("MODULE", module, "gauge module file, or a panel.cfg")->required();

  CLI::App* render_cmd = app.add_subcommand("render", "draw one gauge to a PNG");
  RenderRequest render;
  render_cmd->add_option("MODULE", render.module, "gauge module file")->required();
  render_cmd->add_option("--gauge", render.gauge,
                         "the module's gauge of that name, as info lists them (any case; default its first)");
  render_cmd->add_option("--set", render.settings,
                         "host variable (token) or panel variable (name) VAR=VALUE before the first update");
  render_cmd->add_option("--updates", render.updates, "updates after the clicks (default 1)")
      ->check(CLI::Range(1L, 100000000L));
  render_cmd->add_option("--click", render.clicks, "press and release at gauge pixel X,Y, after one update");
  render_cmd->add_option("-o,--output", render.output, "PNG file")->required();

  CLI::App* replay_cmd = app.add_subcommand("replay", "replay a scenario: frames, contact sheet, plan and trace");
  replay_cmd->add_option("SCENARIO", scenario, "scenario file (YAML)")->required()->check(CLI::ExistingFile);
  // Not marked required, because --expect and --update do without it. The dispatch asks for it
  // once it knows that neither was given.
  replay_cmd->add_option("-o,--output", output, "output directory (with --expect or --update: a temporary one)");
  replay_cmd->add_option("--module", modules, "module file for a module name, NAME=PATH");
  replay_cmd->add_option("--module-dir", dirs, "directory searched for modules (then the scenario's own)");
  // 0 stands for "not given" and leaves the scenario's own frames in force. The range starts at 1,
  // so it cannot be typed.
  long frames_every = 0;
  replay_cmd->add_option("--frames", frames_every, "a frame every N updates, in place of the scenario's frames:")
      ->check(CLI::Range(1L, MaxPlanUpdates));
#if PANELSIM_HAVE_DRAW
  ExpectRequest expect;
  // The option is kept so that --update can exclude it: one compares with a folder and the other
  // rewrites it, so giving both is a usage error.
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
  CLI::App* panel_cmd =
      app.add_subcommand("panel", "draw one window of an aircraft's panel.cfg to a PNG, or every window (--all)");
  PanelRequest panel_request;
  std::vector<std::string> panel_settings;
  panel_cmd->add_option("PANEL_CFG", panel_request.config, "the aircraft's panel.cfg")
      ->required()
      ->check(CLI::ExistingFile);
  panel_cmd->add_option("-o,--output", panel_request.output, "PNG file; with --all, the folder")->required();
  CLI::Option* panel_window =
      panel_cmd->add_option("--window", panel_request.window, "the [WindowNN] section to draw (default 0)")
          ->check(CLI::Range(0, 99));
  panel_cmd->add_option("--gauges", panel_request.gauge_dirs,
                        "the simulator's Gauges folder, searched after the panel.cfg's own folder");
  panel_cmd->add_option("--set", panel_settings,
                        "host variable (token) or panel variable (name) VAR=VALUE before the first update");
  panel_cmd->add_option("--updates", panel_request.updates, "updates before the picture (default 1)")
      ->check(CLI::Range(1L, 100000000L));
  // --all draws every window, so naming one with --window as well is refused by the parser.
  panel_cmd
      ->add_flag("--all", panel_request.all,
                 "every window, one PNG each named after its title, and index.png with all of them")
      ->excludes(panel_window);
  panel_cmd->add_flag("--strict", panel_request.strict,
                      "refuse what the simulator takes with a warning (a missing module, a gap, a key given twice)");
  CLI::App* check_cmd = app.add_subcommand(
      "check", "look a panel.cfg over: missing gauges, boxes off their window, slips the simulator reads past");
  std::string check_config;
  std::vector<std::string> check_dirs;
  check_cmd->add_option("PANEL_CFG", check_config, "the aircraft's panel.cfg")->required()->check(CLI::ExistingFile);
  check_cmd->add_option("--gauges", check_dirs,
                        "the simulator's Gauges folder, searched after the panel.cfg's own folder");
#endif

  // These share one --runner declaration. live and runner declare their own with other help texts,
  // and compile takes none since it only writes a plan.
  std::vector<CLI::App*> gauge_commands = {info, render_cmd, replay_cmd, run_cmd};
#if PANELSIM_HAVE_DRAW
  gauge_commands.push_back(panel_cmd);
  gauge_commands.push_back(check_cmd);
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
  live_cmd
      ->add_option("INPUT", live.inputs,
                   "a scenario (YAML), a panel.cfg, or module files or names (every gauge of each, side by side)")
      ->required();
  live_cmd->add_option("--window", live.window, "of a panel.cfg, the [WindowNN] section to run (default 0)")
      ->check(CLI::Range(0, 99));
  live_cmd->add_flag("--strict", live.strict,
                     "of a panel.cfg, refuse what the simulator takes with a warning (as for panel)");
  // The range leaves out 0, the default that asks for a free port, so a free port is had only by
  // leaving the option out.
  live_cmd->add_option("--port", live.port, "port (default: a free one)")->check(CLI::Range(1, 65535));
  live_cmd->add_option("--rate", live.rate, "updates per second (default 18)")->check(CLI::Range(1.0, 200.0));
  live_cmd->add_option("--listen", live.address,
                       "address to serve, as the browser will write it (default 127.0.0.1, this machine only)");
  live_cmd->add_option("--module", live_modules, "module file for a module name, NAME=PATH");
  // Two spellings of one option, both filling live_dirs, so the folder option of run and that of
  // panel each work here.
  live_cmd->add_option("--module-dir,--gauges", live_dirs, "directory searched for modules");
  live_cmd->add_option("--trace", live.trace_path, "write the live trace (CSV) to this file");
  live_cmd->add_option("--runner", runner, "the 32-bit panelsim.exe that runs .gau modules under Wine (as for run)");
  live_cmd->add_option("--record-dir", live.record_dir, "folder for recorded scenarios (default: here)")
      ->check(CLI::ExistingDirectory);
#endif

  CLI::App* runner_cmd =
      app.add_subcommand("runner", "keep a runner of .gau modules started for the commands that follow, or stop it");
  bool serve = false, stop = false;
  long idle_seconds = runner::DefaultIdle.count();
  CLI::Option* serve_opt = runner_cmd->add_flag(
      "--serve", serve, "start serving in the background: later commands take a runner already under way");
  CLI::Option* stop_opt = runner_cmd->add_flag("--stop", stop, "end the serving of this runner")->excludes(serve_opt);
  // The longest idle time is 7 * 24 * 3600 = 604800 seconds, one week. needs() refuses --idle
  // without --serve, where it would have no effect.
  runner_cmd->add_option("--idle", idle_seconds, "with --serve: end after this many seconds without a command")
      ->check(CLI::Range(1L, 7L * 24 * 3600))
      ->needs(serve_opt);
  runner_cmd->add_option("--runner", runner, "the 32-bit panelsim.exe to serve (found as run finds it)");
  // excludes() above rules out both flags together; this rules out neither. The callback runs
  // inside app.parse, so its error takes the same path as the parser's own.
  runner_cmd->callback([&] {
    if (serve_opt->count() + stop_opt->count() == 0) throw CLI::RequiredError("--serve or --stop");
  });

  // get_option throws for an option that was not declared, so this loop must stay after both
  // commands have added --module.
  for (CLI::App* cmd : {replay_cmd, run_cmd}) {
    cmd->add_flag("--every-visible", every_visible,
                  "trace every element's visibility after every update (by default only its changes)");
    cmd->get_option("--module")->check([](const std::string& s) {
      // An empty string means the value passes. "=x.gau" fails for its empty name. The search for
      // '=' comes first, so front() is not reached on an empty value. search_from relies on this
      // check when it splits the pair.
      return s.find('=') == std::string::npos || s.front() == '=' ? "NAME=PATH expected" : "";
    });
  }

  app.failure_message(usage_error);
  // Done before parsing so that a mistyped command gets the list of commands and a near match:
  // "rendr" matches no subcommand and ends here with status 2. Words starting with '-', such as
  // --version, go on to the parser.
  if (argc > 1 && argv[1][0] != '-') {
    const auto subs = app.get_subcommands([&](const CLI::App* sub) { return sub->check_name(argv[1]); });
    if (subs.empty()) {
      std::cerr << unknown_command(app, argv[1]) << "\n";
      return ExitUsage;
    }
  }
  // The dispatch sits inside the try as well as the parse, because some command-line checks are
  // made only once the command is known, and they throw the same CLI errors.
  try {
    app.parse(argc, argv);
    if (*info) return info_command(module, runner);
    if (*render_cmd) {
      render.runner = runner;
      return render_command(render);
    }
    if (*replay_cmd) {
      // The scenario's own folder is searched last: for panels/a.yaml, the --module-dir folders
      // come first and then panels.
      const ModuleSearch search = search_from(modules, dirs, fs::path(scenario).parent_path().string());
      // The replay is wrapped as a function of its folder, so replay_expecting can receive it
      // without knowing the other arguments.
      auto replay_into = [&](const std::string& dir) {
        return replay_command(scenario, dir, search, runner, every_visible, frames_every);
      };
#if PANELSIM_HAVE_DRAW
      if (!expect.expect.empty() || !expect.update.empty()) {
        expect.output = output;
        return replay_expecting(expect, replay_into);
      }
#endif
      // Thrown after the parse has succeeded, yet still caught below, so it reads like any other
      // missing option and gives status 2.
      if (output.empty()) throw CLI::RequiredError("--output");
      return replay_into(output);
    }
    if (*compile_cmd) return compile_command(scenario, output);
    // The callback has made sure that one of the two flags was given, so serve being false stands
    // for --stop.
    if (*runner_cmd) return runner_command(serve, std::chrono::seconds(idle_seconds), runner);
#if PANELSIM_HAVE_LIVE
    if (*live_cmd) {
      const bool one_scenario = live.inputs.size() == 1 && fs::path(live.inputs[0]).extension() == ".yaml";
      // A panel.cfg's own folder is searched first in any case, and the current folder not at all.
      const bool one_panel = live.inputs.size() == 1 && fs::path(live.inputs[0]).extension() == ".cfg";
      // For a lone aircraft/panel.cfg the last folder is aircraft; for two module names it is the
      // current folder.
      live.search =
          search_from(live_modules, live_dirs,
                      one_scenario || one_panel ? fs::path(live.inputs[0]).parent_path().string() : std::string("."));
      live.runner = runner;
      return live_command(live);
    }
#endif
#if PANELSIM_HAVE_DRAW
    if (*panel_cmd) {
      // This plan only collects steps, because add_setting appends to a plan. A bad VAR=VALUE
      // throws here, before anything is drawn.
      Plan settings;
      for (const std::string& s : panel_settings) add_setting(settings, s);
      panel_request.settings = settings.steps;
      panel_request.runner = runner;
      // Checked here and not on the option, since with --all the same option names a folder.
      if (!panel_request.all && !names_png(panel_request.output)) {
        std::cerr << "panelsim: " << panel_request.output << ": panel writes PNG pictures only; name the file .png\n";
        return ExitUsage;
      }
      return panel_command(panel_request);
    }
    if (*check_cmd) return check_command(check_config, check_dirs, runner);
#endif
    if (*run_cmd) {
      return run_file_command(plan_path, search_from(modules, dirs, fs::path(plan_path).parent_path().string()), output,
                              runner, every_visible);
    }
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, the version or the error line. Help and version come as exceptions
    // with code 0; the library's other codes are folded into ExitUsage, so they stay within the
    // documented statuses.
    const int code = app.exit(e);
    return code == 0 ? ExitOk : ExitUsage;
  }
  // Every command declared above has a branch that returns, so this is only a fallback for a
  // command added without one.
  return ExitUsage;
}
