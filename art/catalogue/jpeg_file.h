// Writes a canvas as a baseline JFIF 1.01 JPEG at 96 dots per inch, through libjpeg.
#pragma once

#include <string>

#include "canvas.h"

namespace catalogue_art {

void write_jpeg(const std::string& path, const art::Canvas& canvas, int quality);

}  // namespace catalogue_art
