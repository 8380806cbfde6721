// A gauge made of records in the test itself, with its bitmaps in memory.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "draw_state.h"
#include "fixture_bitmaps.h"
#include "rgba_image.h"

namespace panelsim::testing {

class FixtureGauge {
 public:
  void add_bitmap(std::int32_t id, const FixtureBitmap& bitmap) { bitmaps_[id] = encode(bitmap); }
  void add_raw(std::int32_t id, std::vector<std::uint8_t> bytes) { bitmaps_[id] = std::move(bytes); }

  // Records live as long as the fixture; `make` returns one with kind and bitmap set.
  template <typename Record>
  Record& make(std::uint32_t kind, std::int32_t bitmap_id, gauge::PixelPoint position = {0, 0}) {
    auto holder = std::make_unique<Holder<Record>>();
    Record& r = holder->record;
    r.header.kind = kind;
    r.header.bitmap_id = bitmap_id;
    r.header.position = position;
    records_.push_back(std::move(holder));
    return r;
  }
  // Hangs `children` under `parent` in this order.
  void attach(gauge::ElementHeader& parent, std::vector<gauge::ElementHeader*> children) {
    children.push_back(nullptr);
    lists_.push_back(std::make_unique<std::vector<gauge::ElementHeader*>>(std::move(children)));
    parent.children = lists_.back()->data();
  }

  std::map<const gauge::ElementHeader*, ElementDrawState> states;
  double brightness = 1.0;

  GaugeDrawInput input(const gauge::ElementHeader& root) const {
    GaugeDrawInput in;
    in.root = &root;
    in.state = [this](const gauge::ElementHeader* e) -> const ElementDrawState* {
      auto found = states.find(e);
      return found == states.end() ? nullptr : &found->second;
    };
    in.bitmap = [this](std::int32_t id) -> std::span<const std::uint8_t> {
      auto found = bitmaps_.find(id);
      return found == bitmaps_.end() ? std::span<const std::uint8_t>{} : std::span<const std::uint8_t>(found->second);
    };
    in.brightness = brightness;
    return in;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <typename Record>
  struct Holder : Base {
    Record record{};
  };
  std::map<std::int32_t, std::vector<std::uint8_t>> bitmaps_;
  std::vector<std::unique_ptr<Base>> records_;
  std::vector<std::unique_ptr<std::vector<gauge::ElementHeader*>>> lists_;
};

}  // namespace panelsim::testing
