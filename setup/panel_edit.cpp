#include "panel_edit.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include "panel_cfg/panel_config.h"
#include "panel_cfg/panel_text.h"

namespace pack_setup {
namespace {

constexpr int MaxWindow = 99;  // the simulator's two-digit window numbers

using panelsim::lower;
using panelsim::trim;

// What the simulator reads of a line: everything before a `//` or `;` comment, trimmed.
std::string_view content_of(std::string_view body) { return trim(panelsim::uncommented(body)); }

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The number of a "window00" name (any case), as the reader takes it.
std::optional<int> window_number(std::string_view name) {
  return panelsim::numbered(lower(trim(name)), "window", MaxWindow);
}

// One line of the text: its body and its line end ("\r\n", "\n" or "" for a last line without one).
struct TextLine {
  std::size_t begin = 0;
  std::string_view body, end;
};

struct Section {
  std::string name;       // lower case, as the reader compares it
  std::string header;     // the header's own text, "[Window02]"
  std::size_t first = 0;  // the header's line index
  std::size_t last = 0;   // the section's last key line, or the header when it has none
  std::vector<std::size_t> keys;
};

// The text cut into lines and sections, as far as the edit needs to place and find lines.
struct Layout {
  std::vector<TextLine> lines;
  std::vector<Section> sections;
  std::string eol = "\r\n";

  explicit Layout(std::string_view text) {
    bool any_crlf = false, any_lf = false;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t nl = text.find('\n', at);
      TextLine line{at, text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at), {}};
      if (nl != std::string_view::npos) {
        const bool cr = !line.body.empty() && line.body.back() == '\r';
        if (cr) line.body.remove_suffix(1);
        line.end = text.substr(nl - (cr ? 1 : 0), cr ? 2 : 1);
        (cr ? any_crlf : any_lf) = true;
        at = nl + 1;
      } else {
        at = text.size();
      }
      lines.push_back(line);
    }
    if (any_lf && !any_crlf) eol = "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view content = content_of(lines[i].body);
      if (content.empty()) continue;
      if (content.front() == '[') {
        const std::string_view inside = content.substr(1, content.size() - (content.back() == ']' ? 2 : 1));
        sections.push_back(Section{lower(trim(inside)), std::string(content), i, i, {}});
      } else if (!sections.empty()) {
        sections.back().last = i;
        sections.back().keys.push_back(i);
      }
    }
  }

  const Section* section_named(std::string_view name) const {
    for (const Section& s : sections) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
  const Section* section_at(std::size_t line) const {
    for (const Section& s : sections) {
      if (s.first == line) return &s;
    }
    return nullptr;
  }
  // Offset just after line i, its line end included.
  std::size_t after(std::size_t i) const { return lines[i].begin + lines[i].body.size() + lines[i].end.size(); }
};

std::string key_of(std::string_view line) { return std::string(trim(line.substr(0, line.find('=')))); }
std::string value_of(std::string_view line) {
  const std::size_t eq = line.find('=');
  return eq == std::string_view::npos ? "" : std::string(trim(line.substr(eq + 1)));
}

// "Window" as the file writes it (Window, window, WINDOW), from the first example found.
std::string window_word(std::string_view example) {
  const std::string_view w = trim(example);
  return w.size() >= 6 && lower(w.substr(0, 6)) == "window" ? std::string(w.substr(0, 6)) : "Window";
}

// The section's lines for window NN, the ident given, header first.
std::vector<std::string> section_lines(const PopupWindow& popup, const std::string& header, const std::string& ident) {
  std::vector<std::string> out{header};
  for (const std::string& line : popup.lines) out.push_back(lower(key_of(line)) == "ident" ? "ident=" + ident : line);
  return out;
}

std::string ident_of(const PopupWindow& popup) {
  for (const std::string& line : popup.lines) {
    if (lower(key_of(line)) == "ident") return value_of(line);
  }
  return "";
}

// The pack's ident, or the lowest number above it that no other window holds.
std::string free_ident(const panelsim::PanelConfig& config, const std::string& wanted) {
  std::set<std::string> used;
  for (const panelsim::PanelWindow& w : config.windows) used.insert(lower(w.ident));
  if (!used.count(lower(wanted))) return wanted;
  long n = 0;
  std::from_chars(wanted.data(), wanted.data() + wanted.size(), n);
  while (used.count(std::to_string(++n))) {
  }
  return std::to_string(n);
}

const panelsim::PanelWindow* window_titled(const panelsim::PanelConfig& config, const std::string& title) {
  for (const panelsim::PanelWindow& w : config.windows) {
    if (w.title == title) return &w;
  }
  return nullptr;
}

panelsim::PanelConfig read(std::string_view text, const std::string& path) {
  try {
    return panelsim::parse_panel_config(text, path);
  } catch (const panelsim::PanelConfigError& e) {
    throw PanelEditError(e.what());
  }
}

struct Insert {
  std::size_t at;
  int order;  // at one offset, lower orders come first in the text
  std::string text;
};

std::string apply(std::string_view text, std::vector<Insert> inserts) {
  std::sort(inserts.begin(), inserts.end(),
            [](const Insert& a, const Insert& b) { return a.at != b.at ? a.at > b.at : a.order > b.order; });
  std::string out(text);
  for (const Insert& i : inserts) out.insert(i.at, i.text);
  return out;
}

// Text to insert after line i: a line end first when line i is a last line without one.
Insert after_line(const Layout& layout, std::size_t i, int order, std::string text) {
  if (layout.lines[i].end.empty()) text.insert(0, layout.eol);
  return Insert{layout.after(i), order, std::move(text)};
}

// The window's section, header to last key, exactly as the add wrote it (the header in any case).
bool section_as_added(const Layout& layout, const panelsim::PanelWindow& window, const PopupWindow& popup) {
  const Section* section = layout.section_at(static_cast<std::size_t>(window.line - 1));
  if (!section) return false;
  const std::vector<std::string> expected = section_lines(popup, section->header, window.ident);
  if (section->last - section->first + 1 != expected.size() ||
      lower(section->header) != lower("[window" + two_digits(window.number) + "]")) {
    return false;
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (layout.lines[section->first + i].body != expected[i]) return false;
  }
  return true;
}

}  // namespace

PopupWindow popup_window_from(std::string_view fragment) {
  const Layout whole(fragment);
  const Section* titles = whole.section_named("window titles");
  if (!titles) throw PanelEditError("the pack's panel.cfg fragment has no [Window Titles] section");
  const std::string_view part = fragment.substr(whole.lines[titles->first].begin);
  const panelsim::PanelConfig config = read(part, "panel.cfg.add.txt");
  if (config.windows.size() != 1 || config.windows[0].title.empty()) {
    throw PanelEditError("the pack's panel.cfg fragment must hold one titled [WindowNN] section");
  }
  const Layout layout(part);
  const Section* section = layout.section_at(static_cast<std::size_t>(config.windows[0].line - 1));
  PopupWindow popup{config.windows[0].title, {}};
  for (std::size_t k : section->keys) popup.lines.emplace_back(content_of(layout.lines[k].body));
  return popup;
}

PanelEdit add_popup(std::string_view text, const std::string& path, const PopupWindow& popup) {
  const panelsim::PanelConfig config = read(text, path);
  const Layout layout(text);
  for (const panelsim::PanelWindow& w : config.windows) {
    if (w.title == popup.title || section_as_added(layout, w, popup)) {
      return PanelEdit{EditOutcome::AlreadyThere, std::string(text), w.number, w.line};
    }
  }
  const Section* titles = layout.section_named("window titles");

  // The simulator offers the titled windows up to the first title number missing, so the pack's
  // window takes that number: after every title on a panel without a gap, in the gap of one
  // with (whose titled windows past it the simulator then offers again too).
  std::set<int> titled;
  for (const panelsim::PanelTitle& t : config.titles) titled.insert(t.number);
  int number = 0;
  while (titled.count(number) != 0) ++number;
  std::string title_word, header_word;
  if (!config.titles.empty()) title_word = window_word(layout.lines[config.titles[0].line - 1].body);
  if (number > MaxWindow) {
    throw PanelEditError(path + ":1: every window number up to " + std::to_string(MaxWindow) +
                         " is in use; nothing changed (remove a window you no longer use, then run this again)");
  }
  if (const panelsim::PanelWindow* untitled = config.window(number)) {
    throw PanelEditError(path + ":" + std::to_string(untitled->line) + ": [Window" + two_digits(number) +
                         "] has no title, and window" + two_digits(number) +
                         " is the first number [Window Titles] lacks, the only one the simulator would offer the "
                         "pack's window under; nothing changed (give [Window" +
                         two_digits(number) + "] a title, or remove it, then run this again)");
  }

  // The window section last in the file, as the host's reader found it.
  const Section* last_window = nullptr;
  for (const panelsim::PanelWindow& w : config.windows) {
    const Section* s = layout.section_at(static_cast<std::size_t>(w.line - 1));
    if (s && (!last_window || s->first > last_window->first)) last_window = s;
  }
  if (last_window) header_word = window_word(std::string_view(last_window->header).substr(1));
  if (title_word.empty()) title_word = header_word.empty() ? "Window" : header_word;
  if (header_word.empty()) header_word = title_word;

  const std::string& eol = layout.eol;
  const std::string title_line = title_word + two_digits(number) + "=" + popup.title + eol;
  std::string section;
  for (const std::string& line :
       section_lines(popup, "[" + header_word + two_digits(number) + "]", free_ident(config, ident_of(popup)))) {
    section += line + eol;
  }

  std::vector<Insert> inserts;
  if (titles) {
    inserts.push_back(after_line(layout, titles->last, 0, title_line));
  } else {
    const std::size_t at = layout.sections.empty() ? 0 : layout.lines[layout.sections[0].first].begin;
    inserts.push_back(Insert{at, 0, "[Window Titles]" + eol + title_line + eol});
  }
  if (last_window) {
    inserts.push_back(after_line(layout, last_window->last, 1, eol + section));
  } else if (layout.lines.empty()) {
    inserts.push_back(Insert{0, 1, section});
  } else {
    inserts.push_back(after_line(layout, layout.lines.size() - 1, 1, eol + section));
  }
  PanelEdit edit{EditOutcome::Added, apply(text, std::move(inserts)), number, 0};

  // The host's reader must find the window in the result, or the file is left alone.
  const panelsim::PanelConfig after = read(edit.text, path);
  const panelsim::PanelWindow* added = window_titled(after, popup.title);
  if (!added || added->number != number) {
    throw PanelEditError(path + ":1: the window added would not read back as [Window" + two_digits(number) +
                         "]; nothing changed");
  }
  edit.line = added->line;
  return edit;
}

PanelEdit remove_popup(std::string_view text, const std::string& path, const PopupWindow& popup) {
  const panelsim::PanelConfig config = read(text, path);
  const Layout layout(text);
  const panelsim::PanelWindow* window = window_titled(config, popup.title);
  if (!window) {
    // Its title changed, its lines not: still the pack's window, left as the pilot made it.
    for (const panelsim::PanelWindow& w : config.windows) {
      if (section_as_added(layout, w, popup)) {
        return PanelEdit{EditOutcome::LeftChanged, std::string(text), w.number, w.line};
      }
    }
    return PanelEdit{EditOutcome::NotThere, std::string(text), -1, 0};
  }
  PanelEdit edit{EditOutcome::LeftChanged, std::string(text), window->number, window->line};
  const Section* section = layout.section_at(static_cast<std::size_t>(window->line - 1));
  const Section* titles = layout.section_named("window titles");
  if (!section || !titles || !section_as_added(layout, *window, popup)) return edit;

  // Its title entry, exactly as added.
  std::optional<std::size_t> title_line;
  for (std::size_t k : titles->keys) {
    const std::string_view body = layout.lines[k].body;
    if (window_number(key_of(body)) == window->number && trim(body) == body &&
        body.substr(body.find('=') + 1) == popup.title) {
      title_line = k;
    }
  }
  if (!title_line) return edit;

  // The blank line added before the section goes with it.
  std::size_t from = section->first;
  if (from > 0 && layout.lines[from - 1].body.empty()) --from;
  const std::size_t section_begin = layout.lines[from].begin, section_end = layout.after(section->last);
  const std::size_t title_begin = layout.lines[*title_line].begin, title_end = layout.after(*title_line);
  std::string out(text);
  if (title_begin > section_begin) {
    out.erase(title_begin, title_end - title_begin);
    out.erase(section_begin, section_end - section_begin);
  } else {
    out.erase(section_begin, section_end - section_begin);
    out.erase(title_begin, title_end - title_begin);
  }
  edit.outcome = EditOutcome::Removed;
  edit.text = std::move(out);
  return edit;
}

std::string describe(const PanelEdit& edit, const std::string& path, const PopupWindow& popup) {
  const std::string window = "[Window" + two_digits(edit.window) + "] \"" + popup.title + "\"";
  switch (edit.outcome) {
    case EditOutcome::Added:
      return path + ": added the pop-up window " + window + " and its [Window Titles] entry";
    case EditOutcome::AlreadyThere:
      return path + ":" + std::to_string(edit.line) + ": " + window + " is already there; nothing changed";
    case EditOutcome::Removed:
      return path + ": removed " + window + " and its [Window Titles] entry";
    case EditOutcome::NotThere:
      return path + ": holds no \"" + popup.title + "\" window; nothing changed";
    case EditOutcome::LeftChanged:
      break;
  }
  return path + ":" + std::to_string(edit.line) + ": " + window +
         " was changed since it was added, so it is left as it is (take it out by hand if you no longer want it)";
}

}  // namespace pack_setup
