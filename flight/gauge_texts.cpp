/*
 * Plays a trace forward once, row by row, keeping a single map of the text each element shows now
 * and copying that map out whenever the rows move past an update asked for. Splitting a row is
 * left to csv_cells, so quoted text reaches the map whole. Nothing is sorted or read twice, so
 * both the rows and the updates asked for must come in increasing order.
 */
#include "gauge_texts.h"

#include <fstream>
#include <stdexcept>

namespace flight {

std::vector<std::string> csv_cells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Tested before the lone quote: taken singly, the two quotes would switch quoting off and on
    // again and add nothing to the cell.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<GaugeTexts> texts_at(const std::filesystem::path& trace, const std::vector<long>& updates) {
  std::ifstream in(trace, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + trace.string());
  std::map<std::pair<std::string, int>, std::string> shown;  // (gauge, element) -> text
  std::vector<GaugeTexts> out;
  out.reserve(updates.size());
  // The map is ordered by gauge, then element, so texts come out by element number even if element
  // 2's row came before element 1's.
  auto snapshot = [&] {
    GaugeTexts texts;
    for (const auto& [where, text] : shown) texts[where.first].push_back(text);
    out.push_back(std::move(texts));
  };
  std::string line;
  long row = 0;
  std::getline(in, line);  // update,gauge,element,event,value,detail
  ++row;
  while (std::getline(in, line)) {
    ++row;
    if (line.empty()) continue;
    const std::vector<std::string> cells = csv_cells(line);
    long update = 0;
    int element = 0;
    // Rows of other events still need a readable update number, since they too can trigger
    // snapshots.
    const bool text = cells.size() >= 6 && cells[3] == "text";
    try {
      update = std::stol(cells[0]);
      if (text) element = std::stoi(cells[2]);
    } catch (const std::exception&) {
      throw std::runtime_error(trace.string() + ":" + std::to_string(row) +
                               ": not a trace row (update,gauge,element,event,value,detail)");
    }
    while (out.size() < updates.size() && updates[out.size()] < update) snapshot();
    // Stored after the snapshots above, so a text from update 5 is missing from the entry for 3
    // but present in the one for 5.
    if (text) shown[{cells[1], element}] = cells[5];
  }
  while (out.size() < updates.size()) snapshot();
  return out;
}

}  // namespace flight
