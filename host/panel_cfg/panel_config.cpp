/*
 * Parses the text of a panel.cfg in one pass over its lines. Each line goes through take, which
 * hands headers to section and KEY=VALUE pairs to the title list or to window_key, depending on
 * the section that is open. The window being filled joins the result only when end_window closes
 * it, at the next well-formed header or at the end of the text; titles are joined to windows after
 * that. Odd lines add warnings and the reading goes on, while fail throws and no configuration
 * comes back.
 */
#include "panel_cfg/panel_config.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "core/excerpt.h"
#include "core/limits.h"
#include "panel_cfg/panel_text.h"

namespace panelsim {
namespace {

constexpr int MaxWindow = 99;
constexpr int MaxGauge = 999;
constexpr int MaxPosition = 8;          // the nine screen places, 0 top left to 8 bottom right
constexpr int MaxCoordinate = 1 << 20;  // far beyond any panel, keeps sums inside int
constexpr int MaxColourPart = 255;
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// The number must fill the whole trimmed text: "12px" gives nothing because r.ptr stops at the p,
// and a value too big for int gives nothing through r.ec. A leading + is taken off first because
// from_chars does not accept one.
std::optional<int> whole_number(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// A size or place as panel makers write it: whole, or with a decimal fraction ("120.0",
// "120.5"), of which the whole part is read, as the simulator's own reader reads it.
struct PanelNumber {
  int value = 0;
  bool fraction = false;  // digits after the point that are not all 0
};

// Splits at the first point: "120.5" gives {120, true}, "120.0" and "120." give {120, false}. ".5"
// is refused, as its whole part is empty.
std::optional<PanelNumber> panel_number(std::string_view text) {
  text = trim(text);
  const std::size_t point = text.find('.');
  const auto whole = whole_number(text.substr(0, point));
  if (!whole) return std::nullopt;
  if (point == std::string_view::npos) return PanelNumber{*whole, false};
  const std::string_view digits = text.substr(point + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return PanelNumber{*whole, digits.find_first_not_of('0') != std::string_view::npos};
}

// N separators give N+1 parts, so "640,480," has a third, empty part and size_of refuses it. The
// parts are views into the caller's text and last only as long as it does.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// "W,H": two numbers above 0.
std::optional<PanelSize> size_of(std::string_view value) {
  const std::vector<std::string_view> parts = split(value, ',');
  if (parts.size() != 2) return std::nullopt;
  const auto w = panel_number(parts[0]);
  const auto h = panel_number(parts[1]);
  if (!w || !h || w->value <= 0 || h->value <= 0 || w->value > MaxCoordinate || h->value > MaxCoordinate) {
    return std::nullopt;
  }
  return PanelSize{w->value, h->value};
}

// "R,G,B", each 0 to 255, as a Windows colour value.
std::optional<std::uint32_t> colour_of(std::string_view value) {
  const std::vector<std::string_view> parts = split(value, ',');
  if (parts.size() != 3) return std::nullopt;
  std::uint32_t colour = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto n = whole_number(parts[i]);
    if (!n || *n < 0 || *n > MaxColourPart) return std::nullopt;
    // The first part lands in the low byte: "255,128,0" gives 0x000080FF. The range check has to
    // come before the shift, or a larger number would spill into the next part's byte.
    colour |= static_cast<std::uint32_t>(*n) << (8 * i);
  }
  return colour;
}

// A gauge line's trailing commas and empty fields ("40, 40,", "40, 40, , ") are no parameter.
std::string_view without_empty_fields(std::string_view rest) {
  // Commas inside a parameter stay; only those at the end go: "a,,b, ," becomes "a,,b".
  rest = trim(rest);
  while (!rest.empty() && rest.back() == ',') rest = trim(rest.substr(0, rest.size() - 1));
  return rest;
}

std::string two_digits(const char* name, int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return name + digits;
}

std::string quoted(std::string_view s) { return "'" + excerpt(s, LineShown) + "'"; }

// Serves for one read only, as read moves config_ out at its end.
class Reader {
 public:
  explicit Reader(const std::string& path) { config_.path = path; }

  PanelConfig read(std::string_view text) {
    // Left in place, the mark would stand before the first [ and that header would not be seen as
    // one.
    if (text.substr(0, Utf8Mark.size()) == Utf8Mark) text.remove_prefix(Utf8Mark.size());
    for (line_ = 1;; ++line_) {
      const std::size_t end = text.find('\n');
      take(trim(uncommented(text.substr(0, end))));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    // No header follows the last window, so it is closed here, before the loop below looks through
    // config_.windows.
    end_window(line_);
    title_gap();
    // Matching by number after the whole text is read lets [Window Titles] stand below the windows
    // it names.
    for (PanelWindow& w : config_.windows) {
      for (const PanelTitle& t : config_.titles) {
        if (t.number == w.number) {
          w.title = t.text;
          w.title_line = t.line;
        }
      }
    }
    // Warnings do not arise in line order: a gap in a window's gauges is noticed only when the
    // window closes, after later lines may have added theirs. A stable sort keeps two warnings
    // about one line in the order they were made.
    std::stable_sort(config_.warnings.begin(), config_.warnings.end(),
                     [](const PanelNote& a, const PanelNote& b) { return a.line < b.line; });
    return std::move(config_);
  }

 private:
  // Keys are read only under Titles and Window. Skipped is the second copy of a section already
  // read, Other one that is merely listed.
  enum class Section { None, Titles, Window, Skipped, Other };

  [[noreturn]] void fail(const std::string& what) const { throw PanelConfigError(config_.where(line_) + what); }
  void warn(int line, std::string what) { config_.warnings.push_back({line, std::move(what)}); }
  void warn(std::string what) { warn(line_, std::move(what)); }

  void take(std::string_view line) {
    if (line.empty()) return;
    if (line.front() == '[') return section(line);
    // Lines of sections not read are dropped without a warning, since they need not be KEY=VALUE
    // at all.
    if (section_ != Section::Titles && section_ != Section::Window) return;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return warn(quoted(line) + " is not KEY=VALUE; the simulator skips the line");
    const std::string key = lower(trim(line.substr(0, eq)));
    const std::string_view value = trim(line.substr(eq + 1));
    if (key.empty()) return warn(quoted(line) + " has no key before =; the simulator skips the line");
    if (section_ == Section::Titles) {
      if (const auto n = numbered(key, "window", MaxWindow)) {
        if (once(key)) config_.titles.push_back({*n, std::string(value), line_});
      }
      return;
    }
    window_key(key, std::string(trim(line.substr(0, eq))), value);
  }

  // The simulator reads the first of two equal keys; the second is a slip worth a line.
  bool once(const std::string& key) {
    // emplace leaves an existing entry alone, so a third copy of a key also names the line of the
    // first. Keys arrive here in lower case, so File and FILE count as equal.
    const auto [first, fresh] = keys_.emplace(key, line_);
    if (!fresh) {
      warn(key + " is given twice in this section (first at line " + std::to_string(first->second) +
           "); the simulator reads the first");
    }
    return fresh;
  }

  void section(std::string_view line) {
    // A broken header changes no state: the section before it stays open and takes the keys that
    // follow. A lone [ also ends here, so the line has at least two characters when the brackets
    // are cut off below.
    if (line.back() != ']') {
      return warn("section header " + quoted(line) + " does not end with ]; the simulator skips the line");
    }
    // Must run before section_ changes, because end_window looks at it to know whether a window is
    // open.
    end_window(line_ - 1);
    keys_.clear();
    const std::string written(trim(line.substr(1, line.size() - 2)));
    const std::string name = lower(written);
    if (name == "window titles") {
      if (titles_line_ != 0) {
        warn("[Window Titles] appears twice (first at line " + std::to_string(titles_line_) +
             "); the simulator reads the first, so this one is skipped");
        section_ = Section::Skipped;
        return;
      }
      titles_line_ = line_;
      section_ = Section::Titles;
      return;
    }
    const auto n = numbered(name, "window", MaxWindow);
    if (!n) {
      section_ = Section::Other;
      config_.other_sections.push_back({written, line_});
      return;
    }
    // The window just before this header is already in the list, as end_window has run, so two
    // equal sections in a row are caught too.
    for (const PanelWindow& w : config_.windows) {
      if (w.number == *n) {
        warn("[" + two_digits("Window", *n) + "] appears twice (first at line " + std::to_string(w.line) +
             "); the simulator reads the first, so this one is skipped");
        section_ = Section::Skipped;
        return;
      }
    }
    section_ = Section::Window;
    window_ = PanelWindow{};
    window_.number = *n;
    window_.line = line_;
  }

  void window_key(const std::string& key, const std::string& written, std::string_view value) {
    static const char* const read[] = {"file",     "file_1024", "size_mm", "pixel_size", "background_color",
                                       "position", "visible",   "ident"};
    const auto n = numbered(key, "gauge", MaxGauge);
    if (!n && std::find(std::begin(read), std::end(read), key) == std::end(read)) {
      window_.other_keys.push_back({written, line_});
      return;
    }
    // The key counts as given even when its value then proves unusable: after position=9, a later
    // position=3 is dropped as a repeat and the window has no position.
    if (!once(key)) return;
    if (n) return gauge(*n, key, value);
    const auto ignored = [&](const std::string& form) {
      warn(key + ": " + quoted(value) + " is not " + form + "; ignored");
    };
    if (key == "file" || key == "file_1024") {
      if (value.empty()) return warn(key + ": empty; the window has no bitmap from it");
      // Both names are kept until end_window chooses, since either line may come first.
      PanelNote& file = key == "file" ? file_ : file_1024_;
      file = {line_, std::string(value)};
    } else if (key == "size_mm" || key == "pixel_size") {
      const auto size = size_of(value);
      if (!size) return ignored("WIDTH,HEIGHT (two numbers above 0)");
      past_limit(key, std::max(size->width, size->height));
      (key == "size_mm" ? window_.size_mm : window_.pixel_size) = size;
    } else if (key == "background_color") {
      const auto colour = colour_of(value);
      if (!colour) return ignored("RED,GREEN,BLUE (each 0 to 255)");
      window_.background_colour = colour;
    } else if (key == "position") {
      const auto p = whole_number(value);
      if (!p || *p < 0 || *p > MaxPosition) return ignored("a screen place from 0 (top left) to 8 (bottom right)");
      window_.position = *p;
    } else if (key == "visible") {
      const auto v = whole_number(value);
      if (!v || (*v != 0 && *v != 1)) return ignored("0 or 1");
      window_.visible = *v == 1;
    } else if (key == "ident") {
      if (value.empty()) return warn("ident: empty; ignored");
      window_.ident = std::string(value);
    }
  }

  // module!gauge, x, y[, width[, height]][, parameter]: the parameter is what follows the numbers,
  // from the first field that is not a number or after the height, kept as written.
  void gauge(int number, const std::string& key, std::string_view value) {
    const std::string form = key + ": " + quoted(value) + " is not module!gauge, x, y[, width[, height]]";
    const std::size_t bang = value.find('!');
    if (bang == std::string_view::npos) fail(form);
    PanelGaugeLine g;
    g.number = number;
    g.line = line_;
    g.module = std::string(trim(value.substr(0, bang)));
    std::string_view rest = value.substr(bang + 1);
    const auto field = [&rest]() {
      const std::size_t comma = rest.find(',');
      const std::string_view f = trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      return f;
    };
    g.gauge = std::string(field());
    if (g.module.empty()) fail(key + ": no module name before !");
    if (g.gauge.empty()) fail(key + ": no gauge name after !");
    static const char* const names[] = {"x", "y", "width", "height"};
    int numbers[4] = {};
    int count = 0;
    // "fuel!Flow, 10, 20, 80, Red" gives x 10, y 20, width 80 and the parameter "Red"; the height
    // stays unset. A word in place of x or y is an error instead, because the gauge could not be
    // placed.
    for (; count < 4 && !trim(rest).empty(); ++count) {
      const std::string_view before = rest;
      const std::string_view f = field();
      const auto n = panel_number(f);
      const char* name = names[count];
      if (!n && count >= 2) {  // a parameter after x and y
        // field has already moved past this text, so going back to before keeps the parameter
        // whole, with its own commas: "Red, 5" stays "Red, 5".
        rest = before;
        break;
      }
      if (!n) fail(key + ": " + name + " " + quoted(f) + " is not a number");
      if (n->value < -MaxCoordinate || n->value > MaxCoordinate)
        fail(key + ": " + name + " " + std::to_string(n->value) + " is out of range");
      if (n->fraction) {
        warn(key + ": " + name + " " + quoted(f) + " is not a whole number; the simulator reads " +
             std::to_string(n->value));
      }
      numbers[count] = n->value;
    }
    if (count < 2) fail(form);
    g.parameter = std::string(without_empty_fields(rest));
    g.x = numbers[0];
    g.y = numbers[1];
    if (count > 2) g.width = numbers[2];
    if (count > 3) g.height = numbers[3];
    for (int i = 2; i < count; ++i) {
      past_limit(key + ": " + names[i], numbers[i]);
      if (numbers[i] > 0) continue;
      warn(key + ": " + names[i] + " " + std::to_string(numbers[i]) +
           " is not above 0; the gauge keeps its own size there");
      (i == 2 ? g.width : g.height) = std::nullopt;
      // A height does not stand without a width: sizes "0, 90" leave both unset, while "90, 0"
      // keeps the width of 90.
      if (i == 2) g.height = std::nullopt;
    }
    window_.gauges.push_back(std::move(g));
  }

  // A size no picture of this host can have, refused at its line rather than when drawn.
  void past_limit(const std::string& what, int side) const {
    if (side <= MaxPictureSide) return;
    fail(what + " " + std::to_string(side) + " is past the " + std::to_string(MaxPictureSide) +
         " pixels a side the host draws");
  }

  // The simulator reads gauge00, gauge01, ... and stops at the first number missing.
  void end_window(int last_line) {
    // Called at each well-formed header and at the end of the text, so it often finds no window
    // open.
    if (section_ != Section::Window) {
      if (section_ == Section::Skipped) section_ = Section::None;
      return;
    }
    section_ = Section::None;
    window_.last_line = last_line;
    const PanelNote& file = file_.what.empty() ? file_1024_ : file_;  // file= when both are given
    window_.file = file.what;
    window_.file_line = file.line;
    // These two outlive window_; without the reset the next window would inherit this one's
    // bitmap. The chosen note is a reference to one of them, so it is copied out first.
    file_ = file_1024_ = {};
    std::vector<PanelGaugeLine>& gauges = window_.gauges;
    std::sort(gauges.begin(), gauges.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    // Once sorted, each number must equal its index. With gauges 0, 1 and 3, index 2 holds 3: the
    // warning names gauge02 as missing, one gauge is dropped and two remain. The order of the
    // lines in the file does not matter.
    for (std::size_t i = 0; i < gauges.size(); ++i) {
      if (gauges[i].number == static_cast<int>(i)) continue;
      const std::size_t dropped = gauges.size() - i;
      warn(gauges[i].line,
           gauges[i].key() + " comes after a missing " + two_digits("gauge", static_cast<int>(i)) +
               ": the simulator stops reading gauges at the first missing number and shows " +
               (dropped == 1 ? "not this one" : "none of the " + std::to_string(dropped) + " from here") +
               "; renumber from " + two_digits("gauge", static_cast<int>(i)));
      gauges.resize(i);
      break;
    }
    config_.windows.push_back(std::move(window_));
  }

  // The simulator opens windows by their titles, window00, window01, ..., to the first number missing.
  void title_gap() {
    // Sorting pointers leaves config_.titles in file order. Unlike gauges, titles after a gap stay
    // in the result; only the warning tells of them.
    std::vector<const PanelTitle*> by_number;
    for (const PanelTitle& t : config_.titles) by_number.push_back(&t);
    std::sort(by_number.begin(), by_number.end(), [](auto* a, auto* b) { return a->number < b->number; });
    for (std::size_t i = 0; i < by_number.size(); ++i) {
      if (by_number[i]->number == static_cast<int>(i)) continue;
      warn(by_number[i]->line, two_digits("window", by_number[i]->number) + " comes after a missing " +
                                   two_digits("window", static_cast<int>(i)) +
                                   ": the simulator stops reading window titles at the first missing number and "
                                   "offers no window from here; renumber from " +
                                   two_digits("window", static_cast<int>(i)));
      return;
    }
  }

  PanelConfig config_;
  Section section_ = Section::None;
  PanelWindow window_;
  PanelNote file_, file_1024_;       // the window's file= and file_1024= (a later version's)
  std::map<std::string, int> keys_;  // key -> line, in the current section
  int titles_line_ = 0;              // of the first [Window Titles]
  int line_ = 0;
};

}  // namespace

std::string PanelGaugeLine::key() const { return two_digits("gauge", number); }

const PanelWindow* PanelConfig::window(int number) const {
  for (const PanelWindow& w : windows) {
    if (w.number == number) return &w;
  }
  return nullptr;
}

std::vector<PanelNote> PanelConfig::warnings_for(int number) const {
  std::vector<PanelNote> out;
  for (const PanelNote& n : warnings) {
    const auto in = [&](const PanelWindow& w) { return n.line >= w.line && n.line <= w.last_line; };
    const PanelWindow* own = window(number);
    if ((own && in(*own)) || std::none_of(windows.begin(), windows.end(), in)) out.push_back(n);
  }
  return out;
}

std::string PanelConfig::where(int line) const { return path + ":" + std::to_string(line) + ": "; }

PanelConfig parse_panel_config(std::string_view text, const std::string& path) {
  // The converted text lives only for this statement, which is enough because the configuration
  // holds its own copies of the strings.
  if (const std::optional<std::string> utf8 = utf8_of_utf16(text)) return Reader(path).read(*utf8);
  return Reader(path).read(text);
}

}  // namespace panelsim
