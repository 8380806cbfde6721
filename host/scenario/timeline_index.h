// Where each event of a scenario's timeline lies in its file, found by reading the file once as
// a stream of YAML events, so that a long timeline can be compiled one event at a time. The
// same pass builds each event as a document of its own, handed over as soon as it is read and
// then dropped, and the rest of the scenario as one document.
#pragma once

#include <yaml-cpp/mark.h>

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "scenario/yaml_tree.h"

namespace panelsim {

struct TimelineIndex {
  struct Item {
    std::int64_t pos;     // the event's first byte
    std::int32_t length;  // to where the next event, or the key after the timeline, begins
    std::int32_t line, column;
    std::int32_t at = 0;  // its time, in updates, for the reader that checks it to fill in
  };
  std::optional<YAML::Mark> end;        // the scenario's next key after it; none when it ends the file
  std::vector<Item> items;              // in the order written
  std::vector<std::string> keys_after;  // the scenario's keys after the timeline ("" for one not a scalar)
  bool huge_event = false;              // one of 2 GB or more, whose length does not fit
};

struct TimelineRead {
  TimelineIndex index;
  YamlDocument outside;  // the scenario with its timeline an empty list, marks as in the file
};

// An event of the timeline, just read (its marks as in the file; its item's length is not known
// yet), and the scenario as read so far outside the timeline: the keys before it.
using TimelineEventSink =
    std::function<void(TimelineIndex::Item& item, const YamlNode& event, const YamlNode& scenario)>;

// The index of a scenario that is a mapping whose `timeline:` is a block sequence of mappings,
// with no anchors or aliases, no byte-order mark and no second document; none for any other
// (whose compiling then needs the whole document), whose events `sink` may have seen some of.
// Throws YAML::Exception for text that is not YAML.
std::optional<TimelineRead> read_timeline(std::istream& in, const TimelineEventSink& sink);

}  // namespace panelsim
