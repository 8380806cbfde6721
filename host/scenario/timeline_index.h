// Where each event of a scenario's timeline lies in its file, found by reading the file once as
// a stream of YAML events (no document is built), so that a long timeline can be compiled one
// event at a time.
#pragma once

#include <yaml-cpp/mark.h>

#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

namespace panelsim {

struct TimelineIndex {
  struct Item {
    std::int64_t pos;  // the event's first byte
    std::int32_t line, column;
  };
  YAML::Mark start;               // the timeline's sequence
  std::optional<YAML::Mark> end;  // the scenario's next key after it; none when it ends the file
  std::vector<Item> items;        // in the order written
};

// The index of a scenario that is a mapping whose `timeline:` is a block sequence of mappings,
// with no anchors or aliases, no byte-order mark and no second document; none for any other (whose compiling then
// needs the whole document). Throws YAML::Exception for text that is not YAML.
std::optional<TimelineIndex> index_timeline(std::istream& in);

}  // namespace panelsim
