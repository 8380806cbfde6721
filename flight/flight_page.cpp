// flight_page: writes a self-contained HTML page that plays a replayed flight: the panel
// frames (embedded as data URIs), play/pause, a time slider, and a plot of airspeed,
// altitude, vertical speed and Mach with the current time marked.
#include <CLI/CLI.hpp>

extern "C" {
#include <b64/cencode.h>  // a C header without C++ guards
}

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

std::string base64(const std::string& bytes) {
  std::string out(bytes.size() * 2 + 16, '\0');
  base64_encodestate state;
  base64_init_encodestate(&state);
  int n = base64_encode_block(bytes.data(), static_cast<int>(bytes.size()), out.data(), &state);
  n += base64_encode_blockend(out.data() + n, &state);
  out.resize(static_cast<size_t>(n));
  std::erase(out, '\n');  // the encoder wraps lines; a data URI wants none
  return out;
}

std::string data_uri(const fs::path& image) {
  const std::string ext = image.extension().string();
  const std::string type = (ext == ".jpg" || ext == ".jpeg") ? "image/jpeg" : "image/png";
  return "data:" + type + ";base64," + base64(read_file(image));
}

std::vector<fs::path> frame_files(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".jpeg")) files.push_back(entry.path());
  }
  // Frames are named by their update number ("update_1008"): order by that number.
  auto number = [](const fs::path& p) {
    const std::string stem = p.stem().string();
    const size_t end = stem.find_last_of("0123456789");
    if (end == std::string::npos) return -1L;
    const size_t before = stem.find_last_not_of("0123456789", end);
    const size_t start = before == std::string::npos ? 0 : before + 1;
    return std::stol(stem.substr(start, end - start + 1));
  };
  std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
    const long na = number(a), nb = number(b);
    return na != nb ? na < nb : a < b;
  });
  if (files.empty()) throw std::runtime_error("no frames (.png or .jpg) in " + dir.string());
  return files;
}

// Reads a CSV whose header names the columns; every other cell must be a number.
nlohmann::json read_series(const fs::path& csv) {
  std::istringstream in(read_file(csv));
  std::string line;
  if (!std::getline(in, line)) throw std::runtime_error(csv.string() + ": empty");
  std::vector<std::string> columns;
  for (std::istringstream header(line); std::getline(header, line, ',');) columns.push_back(line);
  nlohmann::json series = nlohmann::json::object();
  for (const std::string& c : columns) series[c] = nlohmann::json::array();
  int row = 1;
  while (std::getline(in, line)) {
    ++row;
    if (line.empty()) continue;
    std::istringstream cells(line);
    std::string cell;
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
  for (const char* needed : {"time", "airspeed", "altitude", "vertical_speed", "mach"}) {
    if (!series.contains(needed)) throw std::runtime_error(csv.string() + ": no column " + needed);
  }
  return series;
}

std::string page(const nlohmann::json& data) {
  std::string json = data.dump();
  // Inside a script element "</" would end it early.
  for (size_t at = 0; (at = json.find("</", at)) != std::string::npos; at += 3) json.replace(at, 2, "<\\/");
  std::string html = flight_page_template;
  const size_t at = html.find("__FLIGHT_DATA__");
  html.replace(at, std::string_view("__FLIGHT_DATA__").size(), json);
  return html;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes a self-contained page that plays a replayed flight."};
  fs::path frames, series, output;
  double frame_seconds = 1.0;
  double playback_fps = 10.0;
  app.add_option("--frames", frames, "folder of panel frames (.png or .jpg), in time order by name")->required();
  app.add_option("--series", series, "CSV with columns time, airspeed, altitude, vertical_speed, mach")->required();
  app.add_option("--frame-seconds", frame_seconds, "simulated seconds between frames")->check(CLI::PositiveNumber);
  app.add_option("--playback-fps", playback_fps, "frames per second when playing")->check(CLI::PositiveNumber);
  app.add_option("-o,--output", output, "the page to write")->required();
  CLI11_PARSE(app, argc, argv);
  try {
    nlohmann::json data;
    data["frame_seconds"] = frame_seconds;
    data["playback_fps"] = playback_fps;
    data["series"] = read_series(series);
    data["frames"] = nlohmann::json::array();
    for (const fs::path& f : frame_files(frames)) data["frames"].push_back(data_uri(f));
    std::ofstream out(output, std::ios::binary);
    out << page(data);
    if (!out) throw std::runtime_error("cannot write " + output.string());
    std::cout << "flight_page: " << data["frames"].size() << " frames -> " << output.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "flight_page: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
