/*
 * Matches one parsed window with the files it names, ready for running and drawing. lay_out_window
 * comes first: it lists the folders, looks up the bitmap and the modules, and records what is
 * missing as warnings. window_gauges and wrong_gauge_name then work from the layout it returns,
 * relying on module_paths having one entry per gauge line in the same order. gauge_box needs only
 * a line and the gauge's own size.
 */
#include "panel_cfg/panel_window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/excerpt.h"
#include "core/gauge_facts.h"
#include "core/module_check.h"
#include "panel_cfg/panel_files.h"

namespace panelsim {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

std::string window_list(const PanelConfig& config) {
  std::vector<std::string> names;
  for (const PanelWindow& w : config.windows) {
    names.push_back(std::to_string(w.number) + (w.title.empty() ? "" : " (" + excerpt(w.title, LineShown) + ")"));
  }
  return names.empty() ? "none" : joined(names);
}

[[noreturn]] void fail(const PanelConfig& config, int line, const std::string& what) {
  throw PanelConfigError(config.path + ":" + std::to_string(line) + ": " + what);
}

}  // namespace

PanelWindowLayout lay_out_window(const PanelConfig& config, int number,
                                 const std::vector<std::string>& gauge_directories) {
  const PanelWindow* window = config.window(number);
  if (!window)
    fail(config, 1,
         "no [Window" + std::string(number < 10 ? "0" : "") + std::to_string(number) +
             "] section; windows: " + window_list(config));
  PanelWindowLayout layout;
  layout.config_path = config.path;
  // A copy, so the layout does not depend on config staying alive.
  layout.window = *window;
  std::string panel_dir = fs::path(config.path).parent_path().string();
  // A bare "panel.cfg" has an empty parent path, which stands for the current folder.
  if (panel_dir.empty()) panel_dir = ".";
  layout.searched.push_back(panel_dir);
  for (const std::string& d : gauge_directories) {
    const std::string dir = d.empty() ? "." : d;
    // Keeps the first of two equal folders, so the search order holds and a warning does not list
    // one twice. Folders are compared as text, so two spellings of one folder both stay.
    if (std::find(layout.searched.begin(), layout.searched.end(), dir) == layout.searched.end()) {
      layout.searched.push_back(dir);
    }
  }

  if (!window->file.empty()) {
    const std::string panel_folder = (fs::path(panel_dir) / "panel").string();
    layout.background = find_file_any_case(panel_dir, window->file);
    // The panel folder is tried only when the bitmap is not beside the panel.cfg.
    if (layout.background.empty()) layout.background = find_file_any_case(panel_folder, window->file);
    if (layout.background.empty()) {
      layout.warnings.push_back({window->file_line, "file: no bitmap " + excerpt(window->file, LineShown) + " in " +
                                                        panel_dir + " or " + panel_folder +
                                                        "; the window is drawn without it"});
    }
  }
  for (const PanelGaugeLine& g : window->gauges) {
    const std::string path = find_module_file(g.module, layout.searched);
    if (path.empty()) {
      layout.warnings.push_back({g.line, g.key() + ": no module " + excerpt(g.module, LineShown) +
                                             " (searched: " + joined(layout.searched) + ")"});
    }
    // Pushed even when empty: entry i must belong to gauge line i, because the functions below use
    // the same index for both.
    layout.module_paths.push_back(path);
  }
  return layout;
}

// Lines without a module are left out, so a position in the result may differ from the position in
// the window. The key carried as the name is what ties a gauge back to its line.
std::vector<PlanGauge> window_gauges(const PanelWindowLayout& layout) {
  std::vector<PlanGauge> gauges;
  for (std::size_t i = 0; i < layout.window.gauges.size(); ++i) {
    const PanelGaugeLine& g = layout.window.gauges[i];
    if (!layout.module_paths[i].empty()) gauges.push_back({g.key(), layout.module_paths[i], g.x, g.y, "", g.gauge});
  }
  return gauges;
}

// Hands the line's box to PanelLayout::box, so the sizing rule is not repeated here.
PanelBox gauge_box(const PanelGaugeLine& line, int own_width, int own_height) {
  return PanelLayout::box({line.key(), line.x, line.y, line.width, line.height, ""}, own_width, own_height);
}

// The index counts the window's gauge lines, placeholders included; one out of range throws
// std::out_of_range through at().
std::optional<PanelNote> wrong_gauge_name(const PanelWindowLayout& layout, std::size_t index,
                                          const std::vector<std::string>& held) {
  const PanelGaugeLine& g = layout.window.gauges.at(index);
  const auto named = [&](const std::string& h) { return same_gauge_name(h, g.gauge); };
  // With no names held there is nothing to compare against, so no wrong name is reported.
  if (held.empty() || std::any_of(held.begin(), held.end(), named)) return std::nullopt;
  // Only a single held gauge lets the hint spell out the exact text to write; with several the
  // choice is left to the user.
  const std::string hint = held.size() == 1
                               ? "write " + excerpt(g.module, LineShown) + "!" + excerpt(held.front(), LineShown)
                               : "write one of them after !";
  return PanelNote{g.line, g.key() + ": module " + excerpt(g.module, LineShown) + " (" +
                               excerpt(layout.module_paths.at(index), LineShown) + ") " +
                               gauge_not_held(g.gauge, held) + "; " + hint};
}

}  // namespace panelsim
