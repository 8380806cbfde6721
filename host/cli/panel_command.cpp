/*
 * Runs one window of a panel configuration, or every window, and writes the drawn result as PNG.
 * The configuration is loaded once; draw_window then lays a window out, runs a plan over its
 * gauges and fills the caller's picture from the frame hook, and the picture is written only when
 * that run returned ExitOk. Each stage turns its listed exceptions into an exit code through
 * run_command, and anything but ExitOk ends the work on that window.
 */
#include "cli/panel_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>

#include "cli/command_faults.h"
#include "cli/exit_codes.h"
#include "core/limits.h"
#include "core/module_error.h"
#include "core/plan_runner.h"
#include "draw/bmp_file.h"
#include "draw/contact_sheet.h"
#include "draw/panel_painter.h"
#include "draw/png_writer.h"
#include "draw/text_renderer.h"
#include "panel_cfg/panel_notes.h"
#include "panel_cfg/panel_window.h"
#include "panel_cfg/window_layout.h"
#include "runner/runner_session.h"

namespace panelsim {
// Frame labels in scenarios are one word without '/'.
const std::string PanelCheckLabel = "/loaded";

namespace {

namespace fs = std::filesystem;

constexpr int IndexColumns = 3;
constexpr int IndexCellWidth = 320;

// One window run and drawn; the picture goes to `picture`.
int draw_window(const PanelConfig& config, int number, const PanelRequest& request, RgbaImage& picture) {
  PanelWindowLayout layout;
  // Outlives the layout lambda because the frame hook draws and checks with it during the run.
  std::unique_ptr<PanelPainter> painter;
  std::vector<PanelNote> bitmap_notes;
  const int laid_out = run_command(
      [&] {
        layout = lay_out_window(config, number, request.gauge_dirs);
        report_notes(config.path, layout.warnings, request.strict);
        try {
          painter = std::make_unique<PanelPainter>(window_layout(layout));
        } catch (const BitmapError& e) {
          // The simulator shows the window without a bitmap it cannot read.
          const PanelNote note{layout.window.file_line,
                               "file: " + std::string(e.what()) + "; the window is drawn without it"};
          report_notes(config.path, {note}, request.strict);
          // The layout itself is changed, so the second painter is built with no bitmap to read.
          layout.background.clear();
          painter = std::make_unique<PanelPainter>(window_layout(layout));
        }
        return ExitOk;
      },
      on_fault<PanelConfigError>(ExitBadScenario));
  if (laid_out != ExitOk) return laid_out;

  Plan plan;
  plan.gauges = window_gauges(layout);  // the placeholders are not among them
  // The check precedes settings and updates, so a strict refusal comes before they run; the frame
  // named panel is last and shows their result.
  plan.steps.push_back(FrameStep{PanelCheckLabel});
  plan.steps.insert(plan.steps.end(), request.settings.begin(), request.settings.end());
  plan.steps.push_back(UpdateStep{request.updates});
  plan.steps.push_back(FrameStep{"panel"});

  PlanHooks hooks;
  hooks.opener = runner::runner_opener(request.runner);
  hooks.resolve_module = [](const std::string& path) { return path; };
  std::vector<UnheldGauge> unheld;
  // Recording the gauge instead of throwing lets the run go on; the check frame reads this list.
  hooks.not_held = [&](const PlanGauge& g, const std::vector<std::string>& held) { unheld.push_back({g.name, held}); };
  hooks.frame = [&](Panel& panel, const std::string& label) {
    if (label != PanelCheckLabel) {
      picture = painter->draw(panel);
      return;
    }
    const std::vector<PanelNote> notes = check_window_gauges(layout, unheld, *painter);
    report_notes(config.path, notes, request.strict);
  };
  return run_command(
      [&] {
        Trace trace;
        run_plan(plan, trace, hooks);
        return ExitOk;
      },
      on_fault<ModuleError>(ExitModuleFault), on_fault<PanelConfigError>(ExitBadScenario),
      on_fault<LimitError>(ExitBadScenario, [&] { return request.config + ": "; }));
}

int write_picture(const std::string& path, const RgbaImage& picture) {
  return run_command(
      [&] {
        write_png(path, picture);
        return ExitOk;
      },
      on_fault<PngError>(ExitOutput));
}

// Every window into the folder, and index.png: each window under its title.
int draw_every_window(const PanelConfig& config, const PanelRequest& request) {
  std::error_code ec;
  fs::create_directories(request.output, ec);
  if (ec) {
    std::cerr << request.output << ": cannot make the folder: " << ec.message() << "\n";
    return ExitOutput;
  }
  int status = ExitOk;
  std::vector<RgbaImage> pictures;
  std::vector<SheetFrame> index;
  // Seeded with the index picture's name, so a window titled "index" becomes index_2.png and is
  // not overwritten at the end.
  std::set<std::string> names = {"index.png"};
  // The index keeps pointers to elements of this vector. At most one picture is added per window,
  // so the reserve rules out a reallocation that would leave them dangling.
  pictures.reserve(config.windows.size());
  for (const PanelWindow& w : config.windows) {
    RgbaImage picture;
    const int drawn = draw_window(config, w.number, request, picture);
    if (drawn != ExitOk) {
      // The first failure decides the exit status, but the remaining windows are still drawn.
      if (status == ExitOk) status = drawn;
      continue;
    }
    std::string name = window_file_name(w);
    // Two windows titled "Main Panel" give Main_Panel.png and Main_Panel_2.png.
    for (int n = 2; names.count(name + ".png"); ++n) name = window_file_name(w) + "_" + std::to_string(n);
    names.insert(name + ".png");
    const int written = write_picture((fs::path(request.output) / (name + ".png")).string(), picture);
    // Unlike a window that fails to draw, a failed write ends the loop, and no index is written.
    if (written != ExitOk) return written;
    pictures.push_back(std::move(picture));
    index.push_back({&pictures.back(), (w.title.empty() ? "[Window" : utf8_of_either(w.title) + " [Window") +
                                           std::string(w.number < 10 ? "0" : "") + std::to_string(w.number) + "]"});
  }
  SheetLayout layout;
  // Two pictures give 2 columns and seven give 3; with none drawn the count stays at 1, not 0.
  layout.columns = std::max(1, std::min(IndexColumns, static_cast<int>(index.size())));
  layout.cell_width = IndexCellWidth;
  const int written = write_picture((fs::path(request.output) / "index.png").string(), contact_sheet(index, layout));
  return status != ExitOk ? status : written;
}

}  // namespace

std::string window_file_name(const PanelWindow& window) {
  std::string name;
  for (const char c : utf8_of_either(window.title)) {
    // Bytes with the high bit set belong to multi-byte UTF-8 characters and are kept, so these are
    // not split.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || (c & 0x80);
    // A run of other characters becomes one underscore, with none at the start: "GPS / Map (2)"
    // gives GPS_Map_2 once the trailing underscore is trimmed.
    if (plain) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && (name.back() == '_' || name.back() == '.')) name.pop_back();
  // A leading dot also falls back to the number, so ".hidden" in window 3 gives window03.
  if (name.empty() || name.front() == '.') {
    return "window" + std::string(window.number < 10 ? "0" : "") + std::to_string(window.number);
  }
  return name;
}

int panel_command(const PanelRequest& request) {
  PanelConfig config;
  const int read = run_command(
      [&] {
        config = load_panel_config(request.config);
        // With all windows requested, a strict refusal over any warning comes before the first
        // window is drawn.
        const std::vector<PanelNote> notes = request.all ? config.warnings : config.warnings_for(request.window);
        report_notes(config.path, notes, request.strict);
        return ExitOk;
      },
      on_fault<PanelConfigError>(ExitBadScenario));
  if (read != ExitOk) return read;
  if (request.all) return draw_every_window(config, request);
  RgbaImage picture;
  const int drawn = draw_window(config, request.window, request, picture);
  return drawn != ExitOk ? drawn : write_picture(request.output, picture);
}

}  // namespace panelsim
