#include "panel_cfg/panel_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace panelsim {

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

std::string_view uncommented(std::string_view line) {
  const std::size_t slashes = line.find("//");
  const std::size_t semicolon = line.find(';');
  return line.substr(0, std::min(slashes, semicolon));
}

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

}  // namespace panelsim
