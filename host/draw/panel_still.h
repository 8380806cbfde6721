// A panel's gauges as they stood at one moment, holding all that drawing them needs: their
// element states, and a copy of each module's descriptions and bitmaps. Another thread draws a
// still while the panel runs on, and a gauge reloaded or taken off meanwhile is drawn as it
// was when the still was taken.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/panel.h"

namespace panelsim {

struct GaugeLoadCopy;

class PanelStill {
 public:
  PanelStill() = default;
  PanelStill(PanelStill&&) = default;
  PanelStill& operator=(PanelStill&&) = default;
  PanelStill(const PanelStill&) = delete;  // the views point into this still's own states
  PanelStill& operator=(const PanelStill&) = delete;

  // As Panel::views() gave them, each frame reading this still's copies only.
  const std::vector<GaugeView>& views() const { return views_; }
  // Whether this still draws exactly as `other` does: the same gauges, loadings, places and
  // brightness, and element states equal to the last bit.
  bool draws_as(const PanelStill& other) const;

 private:
  friend class StillCamera;
  std::vector<GaugeView> views_;
  std::vector<std::vector<ElementState>> states_;
  std::vector<std::shared_ptr<const GaugeLoadCopy>> loads_;
};

// Takes stills of one panel. A module's descriptions and bitmaps are copied once per loading
// and shared by every still that shows it.
class StillCamera {
 public:
  StillCamera();
  ~StillCamera();
  StillCamera(const StillCamera&) = delete;
  StillCamera& operator=(const StillCamera&) = delete;

  PanelStill take(Panel& panel);

 private:
  std::unordered_map<std::uint64_t, std::shared_ptr<const GaugeLoadCopy>> loads_;  // by GaugeView::load
};

}  // namespace panelsim
