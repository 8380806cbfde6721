#include "scenario/timeline_index.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>

#include <string>

namespace panelsim {
namespace {

class Indexer final : public YAML::EventHandler {
 public:
  TimelineIndex index;
  bool usable = true;
  bool has_timeline = false;

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { leaf(mark, anchor, nullptr); }
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override { usable = false; }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string& value) override {
    leaf(mark, anchor, &value);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value style) override {
    begin(mark, anchor, false, style);
  }
  void OnSequenceEnd() override { end(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value style) override {
    begin(mark, anchor, true, style);
  }
  void OnMapEnd() override { end(); }
  void OnAnchor(const YAML::Mark&, const std::string&) override { usable = false; }

 private:
  struct Level {
    bool map;
    bool expecting_key = true;
  };

  // A node begins at `mark`: what it is to the scenario, by where it stands.
  void place(const YAML::Mark& mark, YAML::anchor_t anchor, const std::string* scalar, bool is_map, bool is_block_seq) {
    if (anchor != YAML::NullAnchor) usable = false;
    if (levels_.empty()) {
      if (!is_map) usable = false;  // a scenario is a mapping
      return;
    }
    const std::size_t depth = levels_.size();
    if (depth == 1 && levels_[0].expecting_key) {
      if (after_timeline_ && !index.end) index.end = mark;
      next_is_timeline_ = scalar != nullptr && *scalar == "timeline";
      if (next_is_timeline_ && has_timeline) usable = false;  // named twice
      return;
    }
    if (depth == 1 && next_is_timeline_) {
      next_is_timeline_ = false;
      has_timeline = true;
      if (!is_block_seq) {
        usable = false;
        return;
      }
      index.start = mark;
      timeline_depth_ = 2;
      return;
    }
    if (timeline_depth_ != 0 && depth == timeline_depth_) {
      if (!is_map) usable = false;
      index.items.push_back({mark.pos, mark.line, mark.column});
    }
  }

  void leaf(const YAML::Mark& mark, YAML::anchor_t anchor, const std::string* scalar) {
    place(mark, anchor, scalar, false, false);
    done();
  }
  void begin(const YAML::Mark& mark, YAML::anchor_t anchor, bool map, YAML::EmitterStyle::value style) {
    place(mark, anchor, nullptr, map, !map && style != YAML::EmitterStyle::Flow);
    levels_.push_back({map});
  }
  void end() {
    if (timeline_depth_ != 0 && levels_.size() == timeline_depth_) {
      timeline_depth_ = 0;
      after_timeline_ = true;
    }
    levels_.pop_back();
    done();
  }
  // A whole node is read: in a mapping, a key is followed by its value and a value by a key.
  void done() {
    if (!levels_.empty() && levels_.back().map) levels_.back().expecting_key = !levels_.back().expecting_key;
  }

  std::vector<Level> levels_;
  bool next_is_timeline_ = false;
  bool after_timeline_ = false;
  std::size_t timeline_depth_ = 0;
};

}  // namespace

std::optional<TimelineIndex> index_timeline(std::istream& in) {
  const auto first = in.peek();
  if (first == 0xEF || first == 0xFE || first == 0xFF || first == 0) return std::nullopt;  // a byte-order mark
  YAML::Parser parser(in);
  Indexer indexer;
  parser.HandleNextDocument(indexer);
  if (!indexer.usable || !indexer.has_timeline) return std::nullopt;
  Indexer rest;
  if (parser.HandleNextDocument(rest)) return std::nullopt;  // a second document
  return std::move(indexer.index);
}

}  // namespace panelsim
