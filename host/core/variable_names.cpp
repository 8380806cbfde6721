/*
 * Looks up host variables by short name, suggests a known name for a misspelt one, and words a
 * token number for messages. Name comparisons ignore case through `lower`, both for exact matches
 * and inside the edit distance. A suggestion comes back as an empty string when nothing is near
 * enough, and an unknown token as its bare number, so neither is an error.
 */
#include "core/variable_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace panelsim {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Levenshtein distance, case-blind.
std::size_t edits(std::string_view a, std::string_view b) {
  // One row of the distance table, reused: after pass i, row[j] is the distance from the first i
  // characters of `a` to the first j of `b`. `diagonal` keeps the previous pass's row[j - 1],
  // which is already overwritten. Swapped letters cost two edits: "nva" to "nav" gives 2.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A suggestion is at most this many edits away.
constexpr std::size_t NearEnough = 2;

}  // namespace

// The pointer is to the entry in the vocabulary's own table, so the caller must not free it.
const gauge::HostVariable* host_variable_named(std::string_view name) {
  for (const gauge::HostVariable& v : gauge::HostVariables) {
    if (same_ignoring_case(name, v.name)) return &v;
  }
  return nullptr;
}

std::string nearest_variable_name(std::string_view name) {
  std::vector<std::string_view> known{gauge::LightVariable};
  for (const gauge::HostVariable& v : gauge::HostVariables) known.emplace_back(v.name);
  return nearest_name(name, known);
}

std::string nearest_name(std::string_view name, const std::vector<std::string_view>& known) {
  std::string_view best;
  std::size_t best_edits = NearEnough + 1;
  for (std::string_view k : known) {
    // A proper beginning counts as one edit however much is left to type: "air" is five edits from
    // "airspeed" but ranks as 1. An empty name would begin everything, so it is kept out.
    const bool begins = !name.empty() && name.size() < k.size() && same_ignoring_case(k.substr(0, name.size()), name);
    const std::size_t d = begins ? 1 : edits(name, k);
    // Strictly less, so the earliest of equally near names wins and the order of `known` matters.
    if (d < best_edits) {
      best = k;
      best_edits = d;
    }
  }
  return std::string(best);
}

std::string describe_token(std::uint32_t token) {
  const gauge::HostVariable* v = gauge::find_host_variable(token);
  if (v == nullptr) return std::to_string(token);
  std::string text = std::to_string(token) + " (" + v->name + ": " + v->meaning;
  if (*v->unit != '\0') text += std::string(", ") + v->unit;
  // What the token itself holds, where that is not the unit.
  if (v->frequency_code) {
    text += "; by token a BCD code";
  } else if (v->per_unit != 1) {
    char per[48];
    std::snprintf(per, sizeof per, "; by token %g per %s", v->per_unit, v->unit);
    text += per;
  }
  return text + ")";
}

}  // namespace panelsim
