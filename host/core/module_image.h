// The memory a loaded module occupies, section by section with its access and what it holds, so
// the host can check that a pointer found in the module's records lies inside the module, in
// the right kind of section and aligned, before following it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace panelsim {

// Read and Write: records and lists, only in the module's ordinary data (read-only or
// writable). Execute: routines, in code. Resource: bitmap data.
enum class Access { Read, Write, Execute, Resource };

enum class Content {
  Data,       // the ordinary data sections: initialised, zeroed and read-only data
  Resources,  // the bitmaps and their directory
  Other,      // imports, exports, TLS, start-up tables, relocations, dynamic linking, code
};

struct Segment {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;  // one past the last byte
  bool readable = false;
  bool writable = false;
  bool executable = false;
  Content content = Content::Data;
};

class ModuleImage {
 public:
  ModuleImage() = default;
  explicit ModuleImage(std::vector<Segment> segments, std::uintptr_t base = 0)
      : segments_(std::move(segments)), base_(base) {}

  // Segments of the module loaded under `handle` (dlopen handle or HMODULE).
  static ModuleImage of_loaded(void* handle);

  // True when all `size` bytes at `address` lie in one segment that allows `access`, and the
  // address is a multiple of `alignment`.
  bool holds(const void* address, std::size_t size, Access access, std::size_t alignment = 1) const;
  // The segment holding `address`, or null.
  const Segment* segment_of(const void* address) const;
  // True when a zero-terminated string of at most `max_length` characters starts at `address`.
  bool holds_string(const char* address, std::size_t max_length) const;

  // Where the loader placed the module (its offsets are from here); 0 when not known.
  std::uintptr_t base() const { return base_; }
  std::uintptr_t lowest() const;
  std::uintptr_t highest() const;
  const std::vector<Segment>& segments() const { return segments_; }

 private:
  std::vector<Segment> segments_;
  std::uintptr_t base_ = 0;
};

}  // namespace panelsim
