// The panel frames of a replay as the flight page carries them: a whole picture every
// KeyEvery frames and, between, only the pixels that changed since the frame before (the rest
// transparent), cropped to where they changed. Lossless WebP throughout, so the page shows
// exactly the pixels that were drawn, at a fraction of the size of whole pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace flight {

struct FilmFrame {
  bool key = false;  // a whole picture; otherwise drawn over the frame before
  int x = 0, y = 0;  // where the picture goes on the panel
  std::string webp;  // empty: nothing changed
};

struct Film {
  int width = 0, height = 0;
  std::vector<FilmFrame> frames;
};

inline constexpr int KeyEvery = 30;  // a jump redraws at most this many pictures

// PNG files in time order, all of one size; runtime_error naming the file at fault.
Film make_film(const std::vector<std::filesystem::path>& pngs);

}  // namespace flight
