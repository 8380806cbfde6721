#include "cli/check_command.h"

#include <iostream>

#include "cli/command_faults.h"
#include "cli/exit_codes.h"
#include "core/module_error.h"
#include "core/panel.h"
#include "draw/bmp_file.h"
#include "panel_cfg/panel_check.h"
#include "runner/runner_session.h"

namespace panelsim {
namespace {

constexpr int ExitFound = 1;

// "PATH: fault" without the path, which the finding names already.
std::string fault_of(const std::string& what, const std::string& path) {
  return what.rfind(path + ": ", 0) == 0 ? what.substr(path.size() + 2) : what;
}

}  // namespace

int check_command(const std::string& config_path, const std::vector<std::string>& gauge_dirs,
                  const std::string& runner) {
  PanelConfig config;
  const int read = run_command(
      [&] {
        config = load_panel_config(config_path);
        return ExitOk;
      },
      on_fault<PanelConfigError>(ExitBadScenario));
  if (read != ExitOk) return read;

  // Each module is loaded once for each gauge a line names (a .gau in the one runner), to learn
  // the gauges it holds and that one's size; each on a panel of its own.
  const ModuleOpener opener = runner::runner_opener(runner)();
  const ModuleReader modules = [&](const std::string& path, const std::string& gauge) {
    ModuleFacts facts;
    try {
      Trace trace;
      Panel panel(trace);
      panel.set_opener(opener);
      const PanelGauge& g = panel.add_gauge("module", path, {0, 0}, gauge);
      facts.gauges = g.description().module_gauges;
      facts.width = g.width();
      facts.height = g.height();
    } catch (const GaugeNotHeld& e) {
      facts.gauges = e.held();
    } catch (const ModuleError& e) {
      facts.fault = fault_of(e.what(), path);
    }
    return facts;
  };
  const BitmapReader bitmaps = [](const std::string& path) {
    BitmapFacts facts;
    try {
      const RgbaImage image = read_bmp_file(path);
      facts.size = {image.width, image.height};
    } catch (const BitmapError& e) {
      facts.fault = fault_of(e.what(), path);
    }
    return facts;
  };
  const PanelCheck check = check_panel(config, gauge_dirs, modules, bitmaps);
  for (const std::string& line : check.findings) std::cout << line << "\n";
  std::cout << check.summary(config_path) << "\n";
  return check.findings.empty() ? ExitOk : ExitFound;
}

}  // namespace panelsim
