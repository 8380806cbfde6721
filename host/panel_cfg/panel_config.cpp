#include "panel_cfg/panel_config.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace panelsim {
namespace {

constexpr int MaxWindow = 99;
constexpr int MaxGauge = 999;
constexpr int MaxPosition = 8;          // the nine screen places, 0 top left to 8 bottom right
constexpr int MaxCoordinate = 1 << 20;  // far beyond any panel, keeps sums inside int
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Everything before a `//` or `;` comment.
std::string_view uncommented(std::string_view line) {
  const std::size_t slashes = line.find("//");
  const std::size_t semicolon = line.find(';');
  return line.substr(0, std::min(slashes, semicolon));
}

// "name" followed by decimal digits only (any case): the number, or nullopt.
std::optional<int> numbered(std::string_view key_lower, std::string_view name, int max) {
  if (key_lower.size() <= name.size() || key_lower.substr(0, name.size()) != name) return std::nullopt;
  const std::string_view digits = key_lower.substr(name.size());
  if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (n > max) return std::nullopt;
  return n;
}

std::optional<int> whole_number(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string two_digits(const char* name, int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return name + digits;
}

class Reader {
 public:
  explicit Reader(const std::string& path) { config_.path = path; }

  PanelConfig read(std::string_view text) {
    if (text.substr(0, Utf8Mark.size()) == Utf8Mark) text.remove_prefix(Utf8Mark.size());
    for (line_ = 1;; ++line_) {
      const std::size_t end = text.find('\n');
      take(trim(uncommented(text.substr(0, end))));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    end_window();
    for (PanelWindow& w : config_.windows) {
      const auto title = titles_.find(w.number);
      if (title != titles_.end()) w.title = title->second;
    }
    return std::move(config_);
  }

 private:
  enum class Section { None, Titles, Window, Other };

  [[noreturn]] void fail(int line, const std::string& what) const {
    throw PanelConfigError(config_.path + ":" + std::to_string(line) + ": " + what);
  }
  [[noreturn]] void fail(const std::string& what) const { fail(line_, what); }

  void take(std::string_view line) {
    if (line.empty()) return;
    if (line.front() == '[') return section(line);
    const std::size_t eq = line.find('=');
    if (section_ == Section::None || section_ == Section::Other) return;
    if (eq == std::string_view::npos) fail("'" + std::string(line) + "' is not KEY=VALUE");
    const std::string key = lower(trim(line.substr(0, eq)));
    const std::string_view value = trim(line.substr(eq + 1));
    if (key.empty()) fail("'" + std::string(line) + "' has no key before =");
    if (section_ == Section::Titles) {
      if (const auto n = numbered(key, "window", MaxWindow)) {
        once(key);
        titles_[*n] = std::string(value);
      }
      return;
    }
    window_key(key, value);
  }

  // The simulator reads the first of two equal keys; a second one is a slip worth a line.
  void once(const std::string& key) {
    const auto [first, fresh] = keys_.emplace(key, line_);
    if (!fresh) fail(key + " is given twice in this section (first at line " + std::to_string(first->second) + ")");
  }

  void section(std::string_view line) {
    if (line.back() != ']') fail("section header '" + std::string(line) + "' does not end with ]");
    end_window();
    keys_.clear();
    const std::string name = lower(trim(line.substr(1, line.size() - 2)));
    if (name == "window titles") {
      section_ = Section::Titles;
      return;
    }
    const auto n = numbered(name, "window", MaxWindow);
    if (!n) {
      section_ = Section::Other;
      return;
    }
    for (const PanelWindow& w : config_.windows) {
      if (w.number == *n) {
        fail("[" + two_digits("Window", *n) + "] appears twice (first at line " + std::to_string(w.line) + ")");
      }
    }
    section_ = Section::Window;
    window_ = PanelWindow{};
    window_.number = *n;
    window_.line = line_;
  }

  void window_key(const std::string& key, std::string_view value) {
    static const char* const read[] = {"file", "size_mm", "position", "visible", "ident"};
    const auto n = numbered(key, "gauge", MaxGauge);
    if (!n && std::find(std::begin(read), std::end(read), key) == std::end(read)) return;  // the simulator's own
    once(key);
    if (n) return gauge(*n, key, value);
    if (key == "file") {
      if (value.empty()) fail("file: the background bitmap's file name is empty");
      window_.file = std::string(value);
      window_.file_line = line_;
    } else if (key == "size_mm") {
      const std::vector<std::string_view> parts = split(value, ',');
      const auto w = whole_number(parts[0]);
      const auto h = parts.size() == 2 ? whole_number(parts[1]) : std::nullopt;
      if (!w || !h || *w <= 0 || *h <= 0 || *w > MaxCoordinate || *h > MaxCoordinate) {
        fail("size_mm: '" + std::string(value) + "' is not WIDTH,HEIGHT (two whole numbers above 0)");
      }
      window_.size_mm = PanelSize{*w, *h};
    } else if (key == "position") {
      const auto p = whole_number(value);
      if (!p || *p < 0 || *p > MaxPosition) {
        fail("position: '" + std::string(value) + "' is not a screen place from 0 (top left) to 8 (bottom right)");
      }
      window_.position = *p;
    } else if (key == "visible") {
      const auto v = whole_number(value);
      if (!v || (*v != 0 && *v != 1)) fail("visible: '" + std::string(value) + "' is not 0 or 1");
      window_.visible = *v == 1;
    } else if (key == "ident") {
      if (value.empty()) fail("ident: empty");
      window_.ident = std::string(value);
    }
  }

  void gauge(int number, const std::string& key, std::string_view value) {
    const std::string form = key + ": '" + std::string(value) + "' is not module!gauge, x, y[, width[, height]]";
    const std::size_t bang = value.find('!');
    if (bang == std::string_view::npos) fail(form);
    PanelGaugeLine g;
    g.number = number;
    g.line = line_;
    g.module = std::string(trim(value.substr(0, bang)));
    const std::vector<std::string_view> fields = split(value.substr(bang + 1), ',');
    g.gauge = std::string(fields[0]);
    if (g.module.empty()) fail(key + ": no module name before !");
    if (g.gauge.empty()) fail(key + ": no gauge name after !");
    if (fields.size() < 3) fail(form);
    if (fields.size() > 5)
      fail(key + ": " + std::to_string(fields.size() - 1) + " numbers, at most x, y, width, height");
    static const char* const names[] = {"x", "y", "width", "height"};
    int numbers[4] = {};
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const auto n = whole_number(fields[i]);
      const char* name = names[i - 1];
      if (!n) fail(key + ": " + name + " '" + std::string(fields[i]) + "' is not a whole number");
      if (*n < -MaxCoordinate || *n > MaxCoordinate)
        fail(key + ": " + name + " " + std::to_string(*n) + " is out of range");
      if (i >= 3 && *n <= 0) fail(key + ": " + name + " " + std::to_string(*n) + " must be above 0");
      numbers[i - 1] = *n;
    }
    g.x = numbers[0];
    g.y = numbers[1];
    if (fields.size() > 3) g.width = numbers[2];
    if (fields.size() > 4) g.height = numbers[3];
    window_.gauges.push_back(std::move(g));
  }

  void end_window() {
    if (section_ != Section::Window) return;
    section_ = Section::None;
    std::sort(window_.gauges.begin(), window_.gauges.end(),
              [](const PanelGaugeLine& a, const PanelGaugeLine& b) { return a.number < b.number; });
    for (std::size_t i = 0; i < window_.gauges.size(); ++i) {
      const PanelGaugeLine& g = window_.gauges[i];
      if (g.number != static_cast<int>(i)) {
        fail(g.line, two_digits("gauge", g.number) + " comes after a missing " +
                         two_digits("gauge", static_cast<int>(i)) +
                         ": the simulator stops reading gauges at the first missing number; renumber from gauge00");
      }
    }
    config_.windows.push_back(std::move(window_));
  }

  PanelConfig config_;
  Section section_ = Section::None;
  PanelWindow window_;
  std::map<std::string, int> keys_;  // key -> line, in the current section
  std::map<int, std::string> titles_;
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

PanelConfig parse_panel_config(std::string_view text, const std::string& path) { return Reader(path).read(text); }

}  // namespace panelsim
