// One gauge on the panel: its loaded and checked module, and what the host keeps for it
// between calls (element state, text buffers, the host_image records, its mouse lists).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw_state.h"
#include "loaded_module.h"
#include "module_check.h"
#include "needle_motion.h"

namespace panelsim {

// What a static image's host_image points to. A gauge passes the address 4 bytes in to
// InstallMouseRects, so the first word stands alone.
struct HostImage {
  std::int32_t bitmap_id = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t reserved[5] = {};
};

struct ElementRuntime {
  ElementDrawState draw;
  NeedleScale scale;         // needles
  bool has_reading = false;  // needles: turned to a reading at least once
  std::vector<char> text;    // strings: max_chars + 1 bytes, then a guard
  HostImage image;           // static images
  bool frozen = false;       // an active failure stops its updates (reaction 3)
  bool blanked = false;      // an active failure stops it being drawn (reaction 1)
};

// A standalone variable record the gauge bound, by token or by name.
struct BoundVariable {
  const gauge::ModuleVariable* record = nullptr;
  std::uint32_t token = 0;
  std::string name;   // for BindNamedVariable
  bool found = true;  // a named variable that exists
};

struct MouseList {
  gauge::MouseRect* entries = nullptr;
  bool registered = false;
  int count = 0;  // entries before the end entry, when last checked
};

class GaugeInstance {
 public:
  // Loads and checks the module; throws ModuleError.
  GaugeInstance(std::string name, const std::string& path, gauge::PixelPoint at);

  const std::string& name() const { return name_; }
  const LoadedModule& module() const { return *module_; }
  const GaugeLayout& layout() const { return layout_; }
  gauge::GaugeHeader& header() const { return *layout_.header; }
  gauge::ElementHeader* root() const { return layout_.elements.front().element; }
  gauge::PixelPoint at() const { return at_; }
  int width() const { return width_; }  // of the root bitmap
  int height() const { return height_; }

  int index_of(const gauge::ElementHeader* element) const;  // -1 when not an element of this gauge
  ElementRuntime& runtime(int index) { return runtime_[static_cast<std::size_t>(index)]; }
  const ElementRuntime& runtime(int index) const { return runtime_[static_cast<std::size_t>(index)]; }
  std::size_t element_count() const { return runtime_.size(); }

  bool installed = false;
  bool faulted = false;  // a routine raised a processor fault: the host calls none again
  std::vector<MouseList> mouse_lists;
  std::vector<BoundVariable> bound_variables;
  MouseList* find_list(const gauge::MouseRect* entries);

  // Visible: not hidden by the gauge, not blanked by a failure.
  bool visible(int index) const;
  GaugeDrawInput draw_input(double brightness) const;

 private:
  std::string name_;
  std::unique_ptr<LoadedModule> module_;
  GaugeLayout layout_;
  gauge::PixelPoint at_;
  int width_ = 0, height_ = 0;
  std::vector<ElementRuntime> runtime_;
  std::unordered_map<const gauge::ElementHeader*, int> index_;
};

// Width and height of a bitmap resource, 0 x 0 when unreadable.
std::pair<int, int> bitmap_size(std::span<const std::uint8_t> resource);

}  // namespace panelsim
