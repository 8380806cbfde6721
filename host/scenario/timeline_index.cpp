/*
 * Parses a scenario in one pass of yaml-cpp events, giving each mapping in the timeline a small
 * tree of its own that is handed to the sink when the mapping closes and then freed. The other
 * nodes go to one outside tree, where the timeline stays an empty sequence. A stack of open levels
 * tells the two apart: place() classifies a node before it is forwarded, and done() or end() moves
 * the position on after it. A shape that cannot be split this way clears `usable`, and the caller
 * gets nullopt even if the sink has already seen events.
 */
#include "scenario/timeline_index.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace panelsim {
namespace {

// Finds the timeline's events by where each node stands, and passes every parser event on to
// the document it belongs to: the event being read, or the rest of the scenario.
class Indexer final : public YAML::EventHandler {
 public:
  explicit Indexer(const TimelineEventSink& sink) : sink_(sink) {}

  TimelineRead read;
  // Once false it stays false: parsing runs on, but the sink is no longer called and the result is
  // dropped.
  bool usable = true;
  bool has_timeline = false;

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    place(mark, anchor, nullptr, false, false);
    target().OnNull(mark, anchor);
    done();
  }
  // An alias is neither placed nor forwarded, so the trees are incomplete from here on.
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override { usable = false; }
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    place(mark, anchor, &value, false, false);
    target().OnScalar(mark, tag, anchor, value);
    done();
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value style) override {
    place(mark, anchor, nullptr, false, style != YAML::EmitterStyle::Flow);
    target().OnSequenceStart(mark, tag, anchor, style);
    levels_.push_back({false});
  }
  void OnSequenceEnd() override {
    target().OnSequenceEnd();
    end();
  }
  void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value style) override {
    // place() must come first: it may open item_, and target() then sends this map start to the
    // new builder rather than to outside_.
    place(mark, anchor, nullptr, true, false);
    target().OnMapStart(mark, tag, anchor, style);
    levels_.push_back({true});
  }
  void OnMapEnd() override {
    target().OnMapEnd();
    end();
  }
  void OnAnchor(const YAML::Mark&, const std::string&) override { usable = false; }

 private:
  struct Level {
    bool map;
    // Used for mappings only. In `rate: 18` the scalar `rate` turns it false and `18` turns it
    // true again.
    bool expecting_key = true;
  };

  YAML::EventHandler& target() { return item_ ? static_cast<YAML::EventHandler&>(*item_) : outside_; }

  // A node begins at `mark`: what it is to the scenario, by where it stands.
  void place(const YAML::Mark& mark, YAML::anchor_t anchor, const std::string* scalar, bool is_map, bool is_block_seq) {
    if (anchor != YAML::NullAnchor) usable = false;
    if (levels_.empty()) {
      if (!is_map) usable = false;  // a scenario is a mapping
      return;
    }
    const std::size_t depth = levels_.size();
    if (depth == 1 && levels_[0].expecting_key) {
      if (after_timeline_) {
        // Only the first key after the timeline marks its end and closes the last event; later
        // keys are just listed, a key that is not a plain scalar as "".
        if (!read.index.end) {
          read.index.end = mark;
          end_last_item(mark.pos);
        }
        read.index.keys_after.push_back(scalar != nullptr ? *scalar : "");
      }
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
      // The root mapping is level 1 and the sequence about to be pushed is level 2, so a node
      // placed while two levels are open is an event.
      timeline_depth_ = 2;
      return;
    }
    if (timeline_depth_ != 0 && depth == timeline_depth_) {
      if (!is_map) usable = false;
      end_last_item(mark.pos);
      read.index.items.push_back({mark.pos, 0, mark.line, mark.column});
      if (is_map) start_item();
    }
  }

  void end_last_item(std::int64_t next) {
    std::vector<TimelineIndex::Item>& items = read.index.items;
    // Length 0 means still open. With events at 100 and 140, placing the second gives the first
    // length 40, including any blank lines or comments between them.
    if (items.empty() || items.back().length != 0) return;
    const std::int64_t length = next - items.back().pos;
    if (length > INT32_MAX) read.index.huge_event = true;
    items.back().length = static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX));
  }

 public:
  // The last event ends with the file, when no key follows the timeline.
  void end_file(std::int64_t size) { end_last_item(size); }

 private:
  void start_item() {
    item_document_ = std::make_unique<YamlDocument>();
    item_ = std::make_unique<YamlTreeBuilder>(*item_document_);
  }

  void end() {
    levels_.pop_back();
    // The event's own mapping has just been popped, leaving the sequence on top; mappings nested
    // inside the event end deeper and do not match.
    if (item_ && levels_.size() == timeline_depth_) {
      // The item's length is still 0 here, as it is set when the next node begins. The outside
      // tree holds only what came before this event, so keys below the timeline are not in it yet.
      if (usable) sink_(read.index.items.back(), item_document_->root(), read.outside.root());
      item_.reset();
      item_document_.reset();
    }
    if (timeline_depth_ != 0 && levels_.size() + 1 == timeline_depth_) {
      timeline_depth_ = 0;
      after_timeline_ = true;
    }
    done();
  }
  // A whole node is read: in a mapping, a key is followed by its value and a value by a key.
  void done() {
    if (!levels_.empty() && levels_.back().map) levels_.back().expecting_key = !levels_.back().expecting_key;
  }

  const TimelineEventSink& sink_;
  YamlTreeBuilder outside_{read.outside};
  std::unique_ptr<YamlDocument> item_document_;
  std::unique_ptr<YamlTreeBuilder> item_;
  std::vector<Level> levels_;
  bool next_is_timeline_ = false;
  bool after_timeline_ = false;
  std::size_t timeline_depth_ = 0;
};

}  // namespace

std::optional<TimelineRead> read_timeline(std::istream& in, const TimelineEventSink& sink) {
  const auto first = in.peek();
  if (first == 0xEF || first == 0xFE || first == 0xFF || first == 0) return std::nullopt;  // a byte-order mark
  YAML::Parser parser(in);
  auto indexer = std::make_unique<Indexer>(sink);
  parser.HandleNextDocument(*indexer);
  if (!indexer->usable || !indexer->has_timeline) return std::nullopt;
  struct Nothing final : YAML::EventHandler {
    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
  } rest;
  if (parser.HandleNextDocument(rest)) return std::nullopt;  // a second document
  // The parser has read to the end, and seekg() does nothing while the stream's fail bit is set.
  in.clear();
  in.seekg(0, std::ios::end);
  // Has no effect if a later key has already closed the last event.
  indexer->end_file(in.tellg());
  return std::move(indexer->read);
}

}  // namespace panelsim
