// A gauge made of records in the test itself, with its bitmaps in memory.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/element_description.h"
#include "core/element_view.h"
#include "draw/rgba_image.h"
#include "draw/tests/fixture_bitmaps.h"

namespace panelsim::testing {

class FixtureGauge {
 public:
  void add_bitmap(std::int32_t id, const FixtureBitmap& bitmap) { bitmaps_[id] = encode(bitmap); }
  void add_raw(std::int32_t id, std::vector<std::uint8_t> bytes) { bitmaps_[id] = std::move(bytes); }
  // A bitmap of the same size written over the old one's bytes, where they lie.
  void rewrite_bitmap(std::int32_t id, const FixtureBitmap& bitmap) {
    const std::vector<std::uint8_t> bytes = encode(bitmap);
    std::vector<std::uint8_t>& old = bitmaps_.at(id);
    if (bytes.size() != old.size()) throw std::invalid_argument("rewrite_bitmap: another size");
    std::copy(bytes.begin(), bytes.end(), old.begin());
  }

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

  // What the host would keep per element; at rest (all zero) for elements not named.
  struct HostState {
    double needle_degrees = 0;
    double moving_y = 0;
    double moving_x = 0;
  };
  std::map<const gauge::ElementHeader*, HostState> states;
  std::set<const gauge::ElementHeader*> blanked;  // by an active failure
  double brightness = 1.0;

  // The gauge as the core would hand it over, read afresh from the records and the states
  // above each time it is drawn.
  class Input {
   public:
    Input(const FixtureGauge& gauge, const gauge::ElementHeader& root) : gauge_(gauge) { walk(root, -1, 0); }
    operator GaugeFrame() const {
      for (std::size_t i = 0; i < records_.size(); ++i) {
        ElementState& s = states_[i];
        read_record_state(*records_[i], s);
        const auto found = gauge_.states.find(records_[i]);
        const HostState host = found == gauge_.states.end() ? HostState{} : found->second;
        s.needle_degrees = host.needle_degrees;
        s.moving_y = host.moving_y;
        s.moving_x = host.moving_x;
        s.blanked = gauge_.blanked.count(records_[i]) != 0;
      }
      const FixtureGauge* g = &gauge_;
      return GaugeFrame{elements_, states_, [g](std::int32_t id) { return g->bitmap(id); }, gauge_.brightness};
    }

   private:
    void walk(const gauge::ElementHeader& e, int parent, int depth) {
      const int index = static_cast<int>(records_.size());
      records_.push_back(&e);
      int failures = 0;  // the test's own records, ended as they should be
      while (e.failures != nullptr && (e.failures[failures].failure != 0 || e.failures[failures].reaction != 0))
        ++failures;
      elements_.push_back(describe_element(e, parent, depth, failures));
      states_.emplace_back();
      if (e.children == nullptr) return;
      for (gauge::ElementHeader* const* child = e.children; *child; ++child) walk(**child, index, depth + 1);
    }
    const FixtureGauge& gauge_;
    std::vector<const gauge::ElementHeader*> records_;
    std::vector<ElementDescription> elements_;
    mutable std::vector<ElementState> states_;
  };

  Input input(const gauge::ElementHeader& root) const { return Input(*this, root); }

  std::span<const std::uint8_t> bitmap(std::int32_t id) const {
    auto found = bitmaps_.find(id);
    return found == bitmaps_.end() ? std::span<const std::uint8_t>{} : std::span<const std::uint8_t>(found->second);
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
