// What each gauge's text elements show at given updates, read from a replay's trace.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace flight {

// Gauge name -> its texts, in drawing order of their elements.
using GaugeTexts = std::map<std::string, std::vector<std::string>>;

// One entry per update asked for (in increasing order): the last text each element showed at or
// before it. runtime_error naming the file and line of a row that cannot be read.
std::vector<GaugeTexts> texts_at(const std::filesystem::path& trace, const std::vector<long>& updates);

// The cells of one CSV line; a quoted cell may hold commas and doubled quotes.
std::vector<std::string> csv_cells(const std::string& line);

}  // namespace flight
