// flight_page: writes a self-contained HTML page that plays a replayed flight: the panel
// frames (lossless, embedded), play/pause, speed, a time slider, a plot per value on one
// time axis, the flight's moments to jump to, and a readout of every value and gauge text.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "draw/base64.h"
#include "frame_film.h"
#include "gauge_texts.h"
#include "page_template.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The update number in a frame's name ("update_1008", "0042_update_1008").
long update_of(const fs::path& frame) {
  // Takes the last run of digits in the stem. For "0042_update_1008", `end` is 15 and `before` is
  // 11, so the number is the four characters from 12, 1008, and the leading 0042 is ignored.
  const std::string stem = frame.stem().string();
  const size_t end = stem.find_last_of("0123456789");
  if (end == std::string::npos) throw std::runtime_error(frame.string() + ": no update number in the name");
  const size_t before = stem.find_last_not_of("0123456789", end);
  const size_t start = before == std::string::npos ? 0 : before + 1;
  return std::stol(stem.substr(start, end - start + 1));
}

// The PNG frames of a folder, in the order of their update numbers.
std::vector<fs::path> frame_files(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
  }
  // A folder is listed in no particular order, and sorting by name would put update_1008 before
  // update_998. Pairing each path with its number sorts them numerically, with the path deciding
  // between equal numbers.
  std::vector<std::pair<long, fs::path>> numbered;
  for (const fs::path& f : files) numbered.emplace_back(update_of(f), f);
  std::sort(numbered.begin(), numbered.end());
  files.clear();
  for (auto& [update, f] : numbered) files.push_back(std::move(f));
  if (files.empty()) throw std::runtime_error("no frames (.png) in " + dir.string());
  return files;
}

// time,kind,failure,what rows; `what` is the rest of the line.
nlohmann::json read_moments(const fs::path& csv) {
  std::istringstream in(read_file(csv));
  std::string line;
  // The header row is skipped without being checked. Rows are therefore counted from 2, which
  // makes the row in an error message the line number in the file.
  std::getline(in, line);
  nlohmann::json moments = nlohmann::json::array();
  for (int row = 2; std::getline(in, line); ++row) {
    if (line.empty()) continue;
    // Positions of the first three commas. In "12.5,failure,7,engine, left" they are 4, 12 and 14,
    // so the last cell starts at 15 and keeps its own comma.
    std::size_t cut[3];
    std::size_t from = 0;
    double time = 0;
    unsigned long failure = 0;
    try {
      for (std::size_t& c : cut) {
        c = line.find(',', from);
        if (c == std::string::npos) throw std::invalid_argument("cells");
        from = c + 1;
      }
      time = std::stod(line.substr(0, cut[0]));
      failure = std::stoul(line.substr(cut[1] + 1, cut[2] - cut[1] - 1));
    } catch (const std::exception&) {
      // A missing comma and an unreadable number both end up here, so either is reported with the
      // file and row.
      throw std::runtime_error(csv.string() + ":" + std::to_string(row) + ": not a row of time,kind,failure,what");
    }
    moments.push_back({{"t", time},
                       {"kind", line.substr(cut[0] + 1, cut[1] - cut[0] - 1)},
                       {"failure", failure},
                       {"what", line.substr(cut[2] + 1)}});
  }
  return moments;
}

// Reads a CSV whose header names the columns; every other cell must be a number.
nlohmann::json read_series(const fs::path& csv) {
  std::istringstream in(read_file(csv));
  std::string line;
  if (!std::getline(in, line)) throw std::runtime_error(csv.string() + ": empty");
  std::vector<std::string> columns;
  // `line` is reused to hold each column name; the header stream has already taken its own copy of
  // the text.
  for (std::istringstream header(line); std::getline(header, line, ',');) columns.push_back(line);
  nlohmann::json series = nlohmann::json::object();
  // Every column gets its array before any row is read, so a file with just a header still yields
  // all its columns, empty.
  for (const std::string& c : columns) series[c] = nlohmann::json::array();
  int row = 1;
  while (std::getline(in, line)) {
    // Blank lines are counted before they are skipped, which keeps the row numbers in messages
    // true to the file.
    ++row;
    if (line.empty()) continue;
    std::istringstream cells(line);
    std::string cell;
    // Cells are matched to columns by position. A short row is an error, because the arrays must
    // stay equally long for one index to mean the same row in each.
    for (const std::string& c : columns) {
      if (!std::getline(cells, cell, ','))
        throw std::runtime_error(csv.string() + ":" + std::to_string(row) + ": too few cells");
      try {
        series[c].push_back(std::stod(cell));
      } catch (const std::exception&) {
        throw std::runtime_error(csv.string() + ":" + std::to_string(row) + ": not a number: " + cell);
      }
    }
  }
  for (const char* needed : {"time", "airspeed", "altitude", "vertical_speed", "mach"}) {  // the plots
    if (!series.contains(needed)) throw std::runtime_error(csv.string() + ": no column " + needed);
  }
  return series;
}

std::string page(const nlohmann::json& data) {
  // JSON allows a slash to be escaped, so the page's script still reads the same text after the
  // replacement. The search moves on by 3, the length of what was put in.
  std::string json = data.dump();
  // Inside a script element "</" would end it early.
  for (size_t at = 0; (at = json.find("</", at)) != std::string::npos; at += 3) json.replace(at, 2, "<\\/");
  std::string html = flight_page_template;
  // The template must contain this placeholder: if it is not found, replace throws out_of_range,
  // which main reports.
  const size_t at = html.find("__FLIGHT_DATA__");
  html.replace(at, std::string_view("__FLIGHT_DATA__").size(), json);
  return html;
}

}  // namespace

// Reads the inputs, encodes the film and joins both into one JSON object for the page. `files`,
// `updates`, `film.frames` and `texts` run in parallel, so index i means the same frame in all
// four.
int main(int argc, char** argv) {
  CLI::App app{"Writes a self-contained page that plays a replayed flight."};
  fs::path frames, series, moments, trace, output;
  double rate = 18;
  app.add_option("--frames", frames, "folder of panel frames (.png) named by their update numbers")->required();
  app.add_option("--series", series,
                 "CSV of the flight's values: time (s), airspeed, altitude, vertical_speed, mach, ...")
      ->required();
  app.add_option("--events", moments, "CSV of the moments to mark: time,kind,failure,what");
  app.add_option("--trace", trace, "the replay's trace, for the gauges' texts at each frame");
  app.add_option("--rate", rate, "updates per simulated second (default 18)")->check(CLI::PositiveNumber);
  app.add_option("-o,--output", output, "the page to write")->required();
  // On a bad option or a request for help this macro returns from main with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);
  try {
    // The order set here carries through to everything below; the film depends on it, since a
    // patch is made against the frame before it.
    const std::vector<fs::path> files = frame_files(frames);
    std::vector<long> updates;
    for (const fs::path& f : files) updates.push_back(update_of(f));
    const flight::Film film = flight::make_film(files);
    nlohmann::json data;
    data["rate"] = rate;
    data["width"] = film.width;
    data["height"] = film.height;
    data["series"] = read_series(series);
    // The moments are optional: without them the page gets an empty array, so the key is there
    // either way.
    data["events"] = moments.empty() ? nlohmann::json::array() : read_moments(moments);
    data["frames"] = nlohmann::json::array();
    // Without a trace each frame gets a default-constructed entry, so that `texts[i]` exists in
    // the loop below.
    const std::vector<flight::GaugeTexts> texts =
        trace.empty() ? std::vector<flight::GaugeTexts>(files.size()) : flight::texts_at(trace, updates);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const flight::FilmFrame& f = film.frames[i];
      // Counts the encoded pictures before base64, which makes them about a third larger in the
      // page.
      bytes += f.webp.size();
      // An update number becomes seconds through the rate: update 1008 at 18 per second is shown
      // at 56 s. A frame with no encoded picture, one that changed nothing, gets an empty source
      // instead of a data URI without data.
      data["frames"].push_back({{"t", static_cast<double>(updates[i]) / rate},
                                {"key", f.key},
                                {"x", f.x},
                                {"y", f.y},
                                {"src", f.webp.empty() ? "" : "data:image/webp;base64," + panelsim::base64(f.webp)},
                                {"texts", texts[i]}});
    }
    // Opened after the inputs are read and the film is made, so a bad frame or CSV leaves an
    // existing page untouched.
    std::ofstream out(output, std::ios::binary);
    out << page(data);
    if (!out) throw std::runtime_error("cannot write " + output.string());
    std::cout << "flight_page: " << files.size() << " frames (" << bytes / 1024 << " KiB of pictures) -> "
              << output.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "flight_page: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
