/*
 * Turns a parsed panel.cfg into indented text for a reader. describe_panel writes a line of
 * totals, hands the windows one by one to window(), and closes with the skipped sections and the
 * number of warnings. All of it goes into one string stream that is returned, so printing is left
 * to the caller. Titles, file names and gauge names pass through excerpt before they are shown.
 */
#include "panel_cfg/panel_summary.h"

#include <algorithm>
#include <sstream>

#include "core/excerpt.h"

namespace panelsim {
namespace {

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string size_text(const PanelSize& s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

std::string box_text(const PanelGaugeLine& g) {
  std::string text = std::to_string(g.x) + "," + std::to_string(g.y);
  // A height is shown only beside a width: at 10,20 a width of 80 alone gives "10,20 80 wide", and
  // with a height of 60 "10,20 80 x 60".
  if (g.width) text += " " + std::to_string(*g.width) + (g.height ? " x " + std::to_string(*g.height) : " wide");
  return text;
}

std::string listed(const std::vector<PanelSection>& items) {
  std::string out;
  for (const PanelSection& s : items)
    out += (out.empty() ? "" : ", ") + excerpt(s.name, LineShown) + " (line " + std::to_string(s.line) + ")";
  return out;
}

void window(std::ostream& out, const PanelWindow& w) {
  out << "[Window" << two_digits(w.number) << "] " << (w.title.empty() ? "(no title)" : excerpt(w.title, LineShown))
      << ", line " << w.line << "\n";
  if (!w.file.empty()) out << "  bitmap   " << excerpt(w.file, LineShown) << "\n";
  if (w.size_mm) out << "  size_mm  " << size_text(*w.size_mm) << "\n";
  if (w.pixel_size) out << "  pixel_size " << size_text(*w.pixel_size) << "\n";
  if (w.background_colour) {
    const std::uint32_t c = *w.background_colour;
    // Red sits in the lowest byte and blue in the third, so 0x302010 prints as 16,32,48.
    out << "  background colour " << (c & 0xFF) << "," << ((c >> 8) & 0xFF) << "," << ((c >> 16) & 0xFF) << "\n";
  }
  if (!w.ident.empty())
    out << "  ident    " << excerpt(w.ident, LineShown) << (w.visible ? "" : ", hidden at the start") << "\n";
  std::size_t widest = 0;
  const auto name_of = [](const PanelGaugeLine& g) {
    return excerpt(g.module, LineShown) + "!" + excerpt(g.gauge, LineShown);
  };
  // A first pass finds the longest shown name, so the second can pad the others to it and the
  // boxes line up in a column. The length is counted in bytes.
  for (const PanelGaugeLine& g : w.gauges) widest = std::max(widest, name_of(g).size());
  for (const PanelGaugeLine& g : w.gauges) {
    std::string name = name_of(g);
    name.resize(widest, ' ');
    out << "  " << g.key() << "  " << name << "  " << box_text(g);
    if (!g.parameter.empty()) out << "  parameter " << excerpt(g.parameter, LineShown);
    out << "  (line " << g.line << ")\n";
  }
  if (!w.other_keys.empty()) out << "  read past: " << listed(w.other_keys) << "\n";
}

}  // namespace

std::string describe_panel(const PanelConfig& config) {
  std::ostringstream out;
  std::size_t gauges = 0;
  for (const PanelWindow& w : config.windows) gauges += w.gauges.size();
  out << config.path << ": " << config.windows.size() << (config.windows.size() == 1 ? " window, " : " windows, ")
      << gauges << (gauges == 1 ? " gauge" : " gauges") << "\n";
  for (const PanelWindow& w : config.windows) window(out, w);
  if (!config.other_sections.empty()) out << "sections read past: " << listed(config.other_sections) << "\n";
  if (!config.warnings.empty()) {
    out << config.warnings.size() << (config.warnings.size() == 1 ? " warning" : " warnings")
        << " (panelsim check lists them)\n";
  }
  return out.str();
}

}  // namespace panelsim
