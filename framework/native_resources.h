// Native builds carry a gauge's bitmaps as a table the stand-in host reads by identifier.
// Each entry holds the bitmap as a Windows bitmap resource holds it: the file without its
// 14-byte file header (BITMAPINFOHEADER, palette, pixels).
#pragma once

#include <cstdint>

namespace gauge {

struct NativeResource {
  std::int32_t id;
  const unsigned char* data;
  std::uint32_t size;
};

}  // namespace gauge

// Ends with an entry whose data is null.
#define GAUGE_NATIVE_RESOURCES_SYMBOL "GaugeResources"
