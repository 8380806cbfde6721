#include "cli/live_command.h"

#include <pthread.h>
#include <signal.h>

#include <cctype>
#include <filesystem>
#include <iostream>

#include "cli/command_faults.h"
#include "cli/exit_codes.h"
#include "core/module_error.h"
#include "draw/dib.h"
#include "live/live_server.h"
#include "live/live_session.h"
#include "live/module_files.h"
#include "panel_cfg/panel_config.h"
#include "panel_cfg/panel_notes.h"
#include "panel_cfg/panel_window.h"
#include "runner/runner_session.h"
#include "scenario/scenario.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;

std::string extension_of(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}
bool is_scenario(const std::string& path) { return extension_of(path) == ".yaml" || extension_of(path) == ".yml"; }
bool is_panel_cfg(const std::string& path) { return extension_of(path) == ".cfg"; }

// A panel.cfg window: modules from the panel's folder, then the search folders. What the
// simulator takes in its own way is a warning; a missing module is a placeholder. Under
// --strict each is a refusal, as for `panel`.
void from_panel(const std::string& path, int window, const ModuleSearch& search, LiveOptions& options) {
  const PanelConfig config = load_panel_config(path);
  report_notes(config.path, config.warnings_for(window), options.strict);
  PanelWindowLayout layout = lay_out_window(config, window, search.directories);
  report_notes(config.path, layout.warnings, options.strict);
  for (const PlanGauge& g : window_gauges(layout)) options.gauges.push_back({g.name, g.module, g.x, g.y, g.gauge});
  options.window = std::move(layout);
}

// A scenario's module that is not there is the scenario's fault at its line, as in a replay.
std::string module_of(const PlanGauge& g, const ModuleSearch& search) {
  try {
    return search.resolve(g.module);
  } catch (const ModuleNotFound& e) {
    throw ModuleError(g.origin.empty() ? g.module : g.origin, e.what());
  }
}

// The scenario's gauges and its inputs before the first update.
void from_scenario(const std::string& path, const ModuleSearch& search, LiveOptions& options) {
  const Scenario scenario = load_scenario(path);
  options.width = scenario.width;
  options.height = scenario.height;
  if (!scenario.panel.empty()) {
    from_panel(scenario.panel, scenario.window, search, options);
  } else {
    for (const PlanGauge& g : scenario.plan.gauges)
      options.gauges.push_back({g.name, module_of(g, search), g.x, g.y, g.gauge});
  }
  for (const PlanStep& step : scenario.plan.steps) {
    if (std::holds_alternative<UpdateStep>(step)) break;
    options.initial.push_back(step);
  }
}

// Every gauge of each module file, side by side.
void from_modules(const std::vector<std::string>& modules, const ModuleSearch& search, LiveOptions& options) {
  std::vector<std::string> paths;
  for (const std::string& m : modules) {
    // A path names its file; a bare name is looked for as a replay would.
    if (m.find('/') != std::string::npos && !fs::is_regular_file(m)) throw ModuleError(m, "there is no such file");
    paths.push_back(fs::is_regular_file(m) ? m : search.resolve(m));
  }
  options.gauges = gauges_side_by_side(paths, options.opener);  // the live panel's runner, started once
}

// Without --port any free port is taken, so only the address can be at fault.
std::string listen_failure(const std::string& address, int port) {
  if (port == 0) {
    return address +
           ": cannot listen there: not an address of this machine (--listen takes one of its own; the "
           "default is 127.0.0.1)";
  }
  return address + ":" + std::to_string(port) +
         ": cannot listen there: another program holds the port, or the address is not this machine's (without "
         "--port a free port is taken)";
}

}  // namespace

int live_command(const LiveCommand& command) {
  LiveOptions options;
  options.rate = command.rate;
  options.strict = command.strict;
  options.trace_path = command.trace_path;
  options.record_dir = command.record_dir;
  options.module_dirs = command.search.directories;
  options.opener = runner::runner_opener(command.runner)();
  const int gathered = run_command(
      [&] {
        if (command.inputs.size() == 1 && is_scenario(command.inputs[0])) {
          from_scenario(command.inputs[0], command.search, options);
        } else if (command.inputs.size() == 1 && is_panel_cfg(command.inputs[0])) {
          from_panel(command.inputs[0], command.window, command.search, options);
        } else {
          from_modules(command.inputs, command.search, options);
        }
        return ExitOk;
      },
      on_fault<PlanError>(ExitBadScenario), on_fault<PanelConfigError>(ExitBadScenario),
      on_fault<ModuleError>(ExitModuleFault), on_fault<ModuleNotFound>(ExitModuleFault));
  if (gathered != ExitOk) return gathered;

  // Ctrl-C is taken by this thread alone, so the panel and the server stop in order.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a page that goes away mid-write is the server's business

  return run_command(
      [&] {
        LiveSession session(std::move(options));
        LiveServer server(session, command.address);
        if (!server.bind(command.port)) {
          std::cerr << listen_failure(command.address, command.port) << "\n";
          return ExitUsage;
        }
        session.run();
        server.start();
        std::cout << "panelsim live: " << server.url() << "  (Ctrl-C ends)" << std::endl;
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        std::cout << "panelsim live: stopping" << std::endl;
        session.stop();
        server.stop();
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault), on_fault<PanelConfigError>(ExitBadScenario),
      on_fault<BitmapError>(ExitBadScenario, [&] { return command.inputs[0] + ": the window's bitmap: "; }),
      on_fault<std::runtime_error>(ExitOutput));
}

}  // namespace panelsim
