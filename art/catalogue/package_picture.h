// The picture a sound box stores for its package: a Windows metafile, in pixels at 96 dots per
// inch, that draws the file-type icon centred at the top and the label centred below it, black
// 8-point Tahoma on white. Written record by record, so the same input gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_type_icon.h"

namespace catalogue_art {

struct PackagePictureLayout {
  int width;               // of the whole picture, pixels
  int height = 51;         // room for the icon, a gap and one line of the label
  int icon_top = 2;        // the icon is centred across the width
  int label_top = 36;      // the label's top, centred on the middle
  int label_height = -11;  // font cell: 8 points at 96 dots per inch
};

inline constexpr char LabelFace[] = "Tahoma";

std::vector<std::uint8_t> package_picture(const PackagePictureLayout& layout, const FileTypeIcon& icon,
                                          const std::string& label);

// The picture's natural size in hundredths of a millimetre, to the nearest.
constexpr std::uint32_t pixels_to_himetric(int pixels) { return static_cast<std::uint32_t>((pixels * 2540 + 48) / 96); }

}  // namespace catalogue_art
