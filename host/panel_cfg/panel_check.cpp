/*
 * Checks a panel configuration and reports what would go wrong when it is shown, as findings in
 * line order. A run starts from the config's own warnings, compares titles with windows, then lays
 * out each window, works out its size and its gauges' boxes, and tests these for edges and
 * overlaps. Modules and bitmaps are reached through the callables passed in. The pack's modules
 * are gathered as found or missing while windows are visited, so the verdict on a partial
 * installation has to come after them.
 */
#include "panel_cfg/panel_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "core/excerpt.h"

namespace panelsim {
namespace {

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The module's file name as a line writes it, without the folders it leads through.
std::string base_name(const std::string& module) {
  const std::size_t slash = module.find_last_of("/\\");
  return slash == std::string::npos ? module : module.substr(slash + 1);
}

// Names from files and modules, each as a message quotes it.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + excerpt(item, LineShown);
  return out;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  // One item or none needs no "and"; the test also keeps end() - 1 from being formed on an empty
  // list.
  if (items.size() < 2) return joined(items);
  return joined(std::vector<std::string>(items.begin(), items.end() - 1)) + " and " + excerpt(items.back(), LineShown);
}

std::string box_text(const PanelBox& b) {
  return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + " x " +
         std::to_string(b.height);
}

// Keeps references to the caller's arguments, so it must not outlive them; check_panel uses it for
// one run within a single call. Notes collect in notes_ and become text only at the end.
class Checker {
 public:
  Checker(const PanelConfig& config, const std::vector<std::string>& directories, const ModuleReader& modules,
          const BitmapReader& bitmaps)
      : config_(config), directories_(directories), modules_(modules), bitmaps_(bitmaps) {}

  PanelCheck run() {
    notes_ = config_.warnings;
    titles();
    for (const PanelWindow& w : config_.windows) window(w);
    pack_in_part();
    // The sort is stable, so notes on the same line keep the order they were found in.
    std::stable_sort(notes_.begin(), notes_.end(),
                     [](const PanelNote& a, const PanelNote& b) { return a.line < b.line; });
    PanelCheck check;
    for (const PanelNote& n : notes_) check.findings.push_back(config_.where(n.line) + n.what);
    check.windows = static_cast<int>(config_.windows.size());
    for (const PanelWindow& w : config_.windows) check.gauges += static_cast<int>(w.gauges.size());
    return check;
  }

 private:
  void note(int line, std::string what) { notes_.push_back({line, std::move(what)}); }

  void titles() {
    for (const PanelTitle& t : config_.titles) {
      if (!config_.window(t.number)) {
        note(t.line, "window" + two_digits(t.number) + "=" + excerpt(t.text, LineShown) + " has no [Window" +
                         two_digits(t.number) + "] section: the Views menu offers a window that does not open");
      }
    }
    for (const PanelWindow& w : config_.windows) {
      if (w.title.empty()) {
        note(w.line,
             "[Window" + two_digits(w.number) + "] has no title in [Window Titles]: the Views menu does not list it");
      }
    }
  }

  // Each module is loaded once for each of its gauges that a line names.
  const ModuleFacts& facts(const std::string& path, const std::string& gauge) {
    const auto key = std::make_pair(path, gauge);
    auto found = facts_.find(key);
    // A map leaves its entries in place on insertion, so references handed out earlier stay valid.
    if (found == facts_.end()) found = facts_.emplace(key, modules_(path, gauge)).first;
    return found->second;
  }

  // The window's size when something fixes it: its bitmap, else size_mm or pixel_size.
  std::optional<PanelSize> size_of(const PanelWindow& w, const PanelWindowLayout& layout) {
    // A bitmap with a fault is noted and the size falls back to size_mm or pixel_size. With
    // neither, the result is empty and window() skips the edge tests.
    if (!layout.background.empty()) {
      const BitmapFacts bitmap = bitmaps_(layout.background);
      if (bitmap.fault.empty()) return bitmap.size;
      note(w.file_line,
           "file: " + excerpt(layout.background, LineShown) + ": " + bitmap.fault + "; the simulator cannot show it");
    }
    if (w.size_mm) return w.size_mm;
    return w.pixel_size;
  }

  // The gauge's box, when its size is known; with its module's faults noted.
  std::optional<PanelBox> box_of(const PanelGaugeLine& line, const PanelWindowLayout& layout, std::size_t i) {
    const std::string& path = layout.module_paths[i];
    // A line with no gauge to draw is a placeholder, in the box its line gives.
    const auto placeholder = [&]() -> std::optional<PanelBox> {
      if (line.width && line.height) return PanelBox{line.x, line.y, *line.width, *line.height};
      return std::nullopt;
    };
    // An empty path means no file was found for the module. The gauge still takes part in the edge
    // and overlap tests when its line gives both width and height.
    if (path.empty()) return placeholder();
    const ModuleFacts& f = facts(path, line.gauge);
    if (!f.fault.empty()) {
      note(line.line, line.key() + ": module " + excerpt(line.module, LineShown) + " (" + excerpt(path, LineShown) +
                          ") does not load: " + f.fault);
      // A module that does not load yields no box, even if its line gives a size, so the gauge is
      // left out of the edge and overlap tests.
      return std::nullopt;
    }
    if (auto wrong = wrong_gauge_name(layout, i, f.gauges)) {
      notes_.push_back(std::move(*wrong));
      return placeholder();
    }
    return gauge_box(line, f.width, f.height);
  }

  void window(const PanelWindow& w) {
    const PanelWindowLayout layout = lay_out_window(config_, w.number, directories_);
    notes_.insert(notes_.end(), layout.warnings.begin(), layout.warnings.end());
    const std::optional<PanelSize> size = size_of(w, layout);
    // An unknown box is kept as an empty entry, so that indices here still match w.gauges.
    std::vector<std::optional<PanelBox>> boxes;
    for (std::size_t i = 0; i < w.gauges.size(); ++i) boxes.push_back(box_of(w.gauges[i], layout, i));
    for (std::size_t i = 0; i < w.gauges.size(); ++i) {
      if (!boxes[i]) continue;
      if (size) inside(w.gauges[i], *boxes[i], *size);
      // A later line is drawn over an earlier one, so each gauge is compared only with those
      // before it: a pair is noted once, at the line of the upper gauge.
      for (std::size_t j = 0; j < i; ++j) {
        if (boxes[j]) overlap(w.gauges[i], *boxes[i], w.gauges[j], *boxes[j]);
      }
    }
    pack_in_part(w, layout);
  }

  void inside(const PanelGaugeLine& line, const PanelBox& b, const PanelSize& size) {
    const std::string window = "the window's " + std::to_string(size.width) + " x " + std::to_string(size.height);
    // Right and bottom edges are exclusive: for a window 200 wide, a box at x 200 is wholly
    // outside, and so is one at x -50 with a width of 50.
    if (b.x >= size.width || b.y >= size.height || b.x + b.width <= 0 || b.y + b.height <= 0) {
      note(line.line, line.key() + ": its box " + box_text(b) + " lies outside " + window + ": it is never seen");
    } else if (b.x < 0 || b.y < 0 || b.x + b.width > size.width || b.y + b.height > size.height) {
      note(line.line, line.key() + ": its box " + box_text(b) + " reaches past " + window + ": the edge cuts it off");
    }
  }

  void overlap(const PanelGaugeLine& line, const PanelBox& b, const PanelGaugeLine& under, const PanelBox& u) {
    // The shared width is the smaller right edge less the larger left edge: boxes at x 0 and x 80,
    // both 100 wide, share 100 - 80 = 20. Boxes that only touch give 0 and boxes apart a negative
    // number, so neither is noted.
    const int w = std::min(b.x + b.width, u.x + u.width) - std::max(b.x, u.x);
    const int h = std::min(b.y + b.height, u.y + u.height) - std::max(b.y, u.y);
    if (w <= 0 || h <= 0) return;
    note(line.line, line.key() + " overlaps " + under.key() + " (line " + std::to_string(under.line) + ") by " +
                        std::to_string(w) + " x " + std::to_string(h) + " pixels: it is drawn over it");
  }

  // The pack is installed as a whole: its four files into the Gauges folder, its lines into the
  // panel.cfg. Some of its modules found and others not is a half-done installation.
  void pack_in_part(const PanelWindow& w, const PanelWindowLayout& layout) {
    for (std::size_t i = 0; i < w.gauges.size(); ++i) {
      for (const std::string& m : pack_modules()) {
        if (lower(base_name(w.gauges[i].module)) != lower(m)) continue;
        if (!layout.module_paths[i].empty()) {
          pack_found_.insert(m);
        } else if (!pack_missing_.count(m)) {
          pack_missing_[m] = w.gauges[i].line;
        }
      }
    }
  }

  void pack_in_part() {
    // With none found the pack is not there at all, and with none missing there is nothing to
    // report; only a mix is noted.
    if (pack_found_.empty() || pack_missing_.empty()) return;
    std::vector<std::string> found(pack_found_.begin(), pack_found_.end()), missing;
    int line = 0;
    for (const auto& [m, at] : pack_missing_) {
      missing.push_back(m);
      // Zero stands for no line yet; the note goes to the lowest of the lines kept for the missing
      // modules.
      line = line == 0 ? at : std::min(line, at);
    }
    note(line, "the pack is installed in part: " + listed(found) + (found.size() == 1 ? " is" : " are") + " there, " +
                   listed(missing) + " not; copy every file of the pack's Gauges folder");
  }

  const PanelConfig& config_;
  const std::vector<std::string>& directories_;
  const ModuleReader& modules_;
  const BitmapReader& bitmaps_;
  std::vector<PanelNote> notes_;
  std::map<std::pair<std::string, std::string>, ModuleFacts> facts_;  // by module file and gauge name
  // Both collections hold names as pack_modules() spells them, across all windows, so a module
  // written in several ways counts once.
  std::set<std::string> pack_found_;
  std::map<std::string, int> pack_missing_;  // module -> first line naming it
};

}  // namespace

const std::vector<std::string>& pack_modules() {
  static const std::vector<std::string> modules = [] {
    std::vector<std::string> out;  // PACK_MODULES: the manifest's, '|' between them
    for (std::string_view all = PACK_MODULES; !all.empty();) {
      const std::size_t bar = all.find('|');
      out.emplace_back(all.substr(0, bar));
      // When no bar is left, the rest was the last name and removing it ends the loop: "a|b" gives
      // a, then b.
      all.remove_prefix(bar == std::string_view::npos ? all.size() : bar + 1);
    }
    return out;
  }();
  return modules;
}

std::string PanelCheck::summary(const std::string& path) const {
  const std::string counts = std::to_string(windows) + (windows == 1 ? " window, " : " windows, ") +
                             std::to_string(gauges) + (gauges == 1 ? " gauge" : " gauges");
  if (findings.empty()) return "check: " + path + ": clean (" + counts + ")";
  return "check: " + path + ": " + std::to_string(findings.size()) + (findings.size() == 1 ? " finding" : " findings") +
         " (" + counts + ")";
}

PanelCheck check_panel(const PanelConfig& config, const std::vector<std::string>& gauge_directories,
                       const ModuleReader& modules, const BitmapReader& bitmaps) {
  return Checker(config, gauge_directories, modules, bitmaps).run();
}

}  // namespace panelsim
