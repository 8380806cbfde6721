// A sound box's stored object, read from its compound file through the system's structured
// storage: a storage over the bytes, the class identifier checked, the four streams opened by
// name. What the box needs of it is the package (the native stream) and the cached picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace catalogue {

struct StoredObject {
  std::vector<std::uint8_t> native;        // the "\1Ole10Native" stream, the package
  std::vector<std::uint8_t> presentation;  // the "\2OlePres000" stream, the picture
};

struct StoredObjectReadResult {
  bool ok = false;
  StoredObject object;
  std::string_view error;  // what was wrong, when !ok
};

// Checks the class identifier and the object header and reads the streams; their contents are
// checked by the package and presentation readers.
StoredObjectReadResult read_stored_object(std::span<const std::uint8_t> bytes);

}  // namespace catalogue
