/*
 * Loads and checks one gauge's module and keeps the host's own data beside it. runtime_ runs
 * parallel to the layout's elements, and index_ leads from a record's address to the shared index,
 * which the drawing callbacks use to find an element's state.
 */
#include "gauge_instance.h"

#include <cstdlib>
#include <cstring>

namespace panelsim {

std::pair<int, int> bitmap_size(std::span<const std::uint8_t> resource) {
  // The two sizes lie at bytes 4 to 11, so 12 bytes are enough. A negative height marks a bitmap
  // stored top row first: -32 gives 32.
  if (resource.size() < 12) return {0, 0};
  std::int32_t width, height;
  std::memcpy(&width, resource.data() + 4, 4);
  std::memcpy(&height, resource.data() + 8, 4);
  return {width, height < 0 ? -height : height};
}

GaugeInstance::GaugeInstance(std::string name, const std::string& path, gauge::PixelPoint at)
    : name_(std::move(name)), module_(std::make_unique<LoadedModule>(path)), at_(at) {
  // Must come first: the runtime, the index and root() all depend on the layout.
  layout_ = check_module(*module_);
  runtime_.resize(layout_.elements.size());
  for (std::size_t i = 0; i < layout_.elements.size(); ++i) index_[layout_.elements[i].element] = static_cast<int>(i);
  std::tie(width_, height_) = bitmap_size(module_->bitmap(root()->bitmap_id));
}

int GaugeInstance::index_of(const gauge::ElementHeader* element) const {
  auto it = index_.find(element);
  return it != index_.end() ? it->second : -1;
}

// The result points into mouse_lists, so adding a list may invalidate it.
MouseList* GaugeInstance::find_list(const gauge::MouseRect* entries) {
  for (MouseList& list : mouse_lists) {
    if (list.entries == entries) return &list;
  }
  return nullptr;
}

// Looks at this element alone; a hidden parent does not count.
bool GaugeInstance::visible(int index) const {
  const gauge::ElementHeader& e = *layout_.elements[static_cast<std::size_t>(index)].element;
  return (e.draw_flags & gauge::DrawHidden) == 0 && !runtime(index).blanked;
}

// The callbacks capture this instance, so the input must not outlive it.
GaugeDrawInput GaugeInstance::draw_input(double brightness) const {
  GaugeDrawInput input;
  input.root = root();
  input.state = [this](const gauge::ElementHeader* e) -> const ElementDrawState* {
    const int i = index_of(e);
    return i >= 0 ? &runtime(i).draw : nullptr;
  };
  input.bitmap = [this](std::int32_t id) { return module_->bitmap(id); };
  input.brightness = brightness;
  input.blanked = [this](const gauge::ElementHeader* e) {
    const int i = index_of(e);
    return i >= 0 && runtime(i).blanked;
  };
  return input;
}

}  // namespace panelsim
