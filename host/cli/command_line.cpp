/*
 * Turns raw option strings into what the commands work with: a module search, a plan step, a yes
 * or no on a picture's name. Nothing is kept between calls: results are returned or appended to
 * the caller's plan, and a malformed setting leaves as CLI::ValidationError.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/excerpt.h"
#include "core/numbers.h"
#include "scenario/scenario.h"

namespace panelsim {

ModuleSearch search_from(const std::vector<std::string>& modules, const std::vector<std::string>& dirs,
                         const std::string& default_dir) {
  ModuleSearch search;
  for (const std::string& pair : modules) {
    // Split at the first '=', so a path may hold one itself: a=b=c names module a with path b=c.
    const auto eq = pair.find('=');
    search.paths[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  search.directories = dirs;
  search.directories.push_back(default_dir);
  return search;
}

void add_setting(Plan& plan, const std::string& setting) {
  const auto eq = setting.find('=');
  double value = 0;
  if (eq == std::string::npos || eq == 0 || !parse_number(setting.substr(eq + 1), value)) {
    throw CLI::ValidationError("--set", "'" + excerpt(setting) + "' is not VAR=VALUE");
  }
  try {
    plan.steps.push_back(setting_step(setting.substr(0, eq), value));
  } catch (const std::invalid_argument& e) {
    throw CLI::ValidationError("--set " + excerpt(setting), e.what());
  }
  // Steps added without an origin get an empty one, keeping origins index for index with steps.
  plan.origins.resize(plan.steps.size());
  plan.origins.back() = "--set " + setting;
}

bool names_png(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png";
}

std::string system_reason() { return std::strerror(errno); }

}  // namespace panelsim
