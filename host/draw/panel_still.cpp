/*
 * Copies what a panel's views point at and redirects those views to the copies. StillCamera::take
 * keeps one shared copy per load number from call to call, while element states are copied afresh
 * for each still. PanelStill::draws_as compares two stills, taking equal load numbers to mean
 * equal elements and bitmaps.
 */
#include "draw/panel_still.h"

#include <algorithm>
#include <bit>
#include <map>

#include "core/element_bitmaps.h"
#include "draw/frame_memo.h"

namespace panelsim {

struct GaugeLoadCopy {
  std::vector<ElementDescription> elements;
  std::map<std::int32_t, std::vector<std::uint8_t>> bitmaps;  // those the module has

  std::span<const std::uint8_t> bitmap(std::int32_t id) const {
    const auto found = bitmaps.find(id);
    return found == bitmaps.end() ? std::span<const std::uint8_t>{} : std::span<const std::uint8_t>(found->second);
  }
};

namespace {

std::shared_ptr<const GaugeLoadCopy> copy_load(const GaugeFrame& frame) {
  auto copy = std::make_shared<GaugeLoadCopy>();
  copy->elements.assign(frame.elements.begin(), frame.elements.end());
  for (const std::int32_t id : bitmap_ids(copy->elements)) {
    const std::span<const std::uint8_t> bytes = frame.bitmap ? frame.bitmap(id) : std::span<const std::uint8_t>{};
    // An empty bitmap is not stored; looking up its id gives an empty span all the same.
    if (!bytes.empty()) copy->bitmaps.emplace(id, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  return copy;
}

// Brightness is compared by its bits: 0.0 and -0.0 differ, and a NaN equals an identical NaN.
bool same_view(const GaugeView& a, const GaugeView& b) {
  return a.name == b.name && a.gauge_name == b.gauge_name && a.at.x == b.at.x && a.at.y == b.at.y &&
         a.width == b.width && a.height == b.height && a.load == b.load &&
         std::bit_cast<std::uint64_t>(a.frame.brightness) == std::bit_cast<std::uint64_t>(b.frame.brightness);
}

}  // namespace

bool PanelStill::draws_as(const PanelStill& other) const {
  if (views_.size() != other.views_.size()) return false;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (!same_view(views_[i], other.views_[i])) return false;
    if (!std::ranges::equal(states_[i], other.states_[i], draws_alike)) return false;
  }
  return true;
}

StillCamera::StillCamera() = default;
StillCamera::~StillCamera() = default;

PanelStill StillCamera::take(Panel& panel) {
  PanelStill still;
  still.views_ = panel.views();
  still.states_.reserve(still.views_.size());
  std::unordered_map<std::uint64_t, std::shared_ptr<const GaugeLoadCopy>> shown;
  for (GaugeView& view : still.views_) {
    std::shared_ptr<const GaugeLoadCopy>& load = loads_[view.load];
    // The first gauge with a load number fills the entry, from its live frame before that is
    // redirected below.
    if (!load) load = copy_load(view.frame);
    shown.emplace(view.load, load);
    still.states_.emplace_back(view.frame.states.begin(), view.frame.states.end());
    still.loads_.push_back(load);
    const GaugeLoadCopy* copy = load.get();
    view.frame.elements = copy->elements;
    // The span points at the inner vector's heap buffer, which stays put when the still is moved.
    view.frame.states = still.states_.back();
    // The raw pointer holds for the still's lifetime: its loads_ shares ownership even after the
    // camera drops the copy.
    view.frame.bitmap = [copy](std::int32_t id) { return copy->bitmap(id); };
  }
  loads_ = std::move(shown);  // a loading no longer on the panel is let go
  return still;
}

}  // namespace panelsim
