#include "live/log_filter.h"

#include <array>
#include <string_view>

namespace panelsim {
namespace {

constexpr std::array<std::string_view, 5> States = {"value", "direction", "text", "image", "visible"};

bool is_state(const std::string& event) {
  for (std::string_view s : States) {
    if (event == s) return true;
  }
  return false;
}

}  // namespace

bool LogFilter::shows(const TraceRow& row) {
  if (row.event == "key") {
    // One stream per gauge and event id (the detail names the id).
    auto [it, fresh] = last_.try_emplace({row.gauge, -1, "key " + row.detail}, Last{row.value, row.detail, row.update});
    if (fresh) return true;
    const bool repeated = it->second.value == row.value && it->second.update == row.update - 1;
    it->second = {row.value, row.detail, row.update};
    return !repeated;
  }
  if (!is_state(row.event)) return true;
  auto [it, fresh] = last_.try_emplace({row.gauge, row.element, row.event}, Last{row.value, row.detail, row.update});
  if (fresh) return true;
  if (it->second.value == row.value && it->second.detail == row.detail) return false;
  it->second = {row.value, row.detail, row.update};
  return true;
}

}  // namespace panelsim
