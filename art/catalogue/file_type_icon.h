// The 32 x 32 icon of the .wav file type that a sound box's picture shows above its label: a page
// with a folded corner and a loudspeaker. Pixels outside the page are transparent.
#pragma once

#include <array>

#include "canvas.h"

namespace catalogue_art {

inline constexpr int FileIconSize = 32;

struct FileTypeIcon {
  art::Canvas colour{FileIconSize, FileIconSize};
  std::array<std::array<bool, FileIconSize>, FileIconSize> opaque{};  // [y][x]
};

FileTypeIcon draw_file_type_icon();

}  // namespace catalogue_art
