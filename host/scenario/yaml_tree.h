// A YAML document as the scenario compiler reads it, built straight from yaml-cpp's parser
// events: mappings keep their pairs in the order written (a key given twice stays twice, for
// the compiler to refuse), sequences their items, every node the mark where it begins, and an
// alias is its anchor's node. A node answers what the compiler asks of it with yaml-cpp's own
// names (IsMap, operator[], Scalar, Mark, ...), so that a timeline's events can be built in the
// same pass that finds them, at a fraction of the cost of yaml-cpp's node library.
#pragma once

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/mark.h>

#include <cstddef>
#include <deque>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace panelsim {

struct YamlNodeData {
  enum class Kind : unsigned char { Null, Scalar, Sequence, Map };
  Kind kind = Kind::Null;
  YAML::Mark mark = YAML::Mark::null_mark();
  std::string scalar;
  std::vector<const YamlNodeData*> children;  // a sequence's items; a mapping's keys and values in turn
};

struct YamlEntry;

// A node of a YamlDocument, valid while the document is. A default node is "not there" (a key a
// mapping lacks): false, no mark, no value.
class YamlNode {
 public:
  YamlNode() = default;
  explicit YamlNode(const YamlNodeData* data) : data_(data) {}

  explicit operator bool() const { return data_ != nullptr; }
  // The same for every node an alias repeats: a reader that walks the tree looks at it once.
  const void* identity() const { return data_; }
  bool IsNull() const { return is(YamlNodeData::Kind::Null); }
  bool IsScalar() const { return is(YamlNodeData::Kind::Scalar); }
  bool IsSequence() const { return is(YamlNodeData::Kind::Sequence); }
  bool IsMap() const { return is(YamlNodeData::Kind::Map); }
  const std::string& Scalar() const;  // "" for any node but a scalar
  YAML::Mark Mark() const { return data_ != nullptr ? data_->mark : YAML::Mark::null_mark(); }
  std::size_t size() const;  // a sequence's items, a mapping's pairs

  // A mapping's value for the first key that is the scalar `key`; none for any other node.
  YamlNode operator[](std::string_view key) const;
  // A sequence's item; none past its end or for any other node.
  YamlNode operator[](std::size_t index) const;

  // A sequence gives its items, a mapping its pairs (`first`, `second`), both as YamlEntry.
  class Iterator;
  Iterator begin() const;
  Iterator end() const;

 private:
  bool is(YamlNodeData::Kind kind) const { return data_ != nullptr && data_->kind == kind; }
  const YamlNodeData* data_ = nullptr;
};

// What iterating gives: a sequence's item (the node itself), or a mapping's pair.
struct YamlEntry : YamlNode {
  YamlNode first, second;
};

class YamlNode::Iterator {
 public:
  Iterator(const YamlNodeData* node, std::size_t at) : node_(node), at_(at) {}
  YamlEntry operator*() const;
  Iterator& operator++();
  bool operator!=(const Iterator& other) const { return at_ != other.at_; }

 private:
  const YamlNodeData* node_;
  std::size_t at_;  // into the node's children
};

// The nodes of one document. Moving it keeps its nodes where they are.
class YamlDocument {
 public:
  // The document's top node; an empty document's is a null node without a mark, as yaml-cpp's.
  YamlNode root() const;

 private:
  friend class YamlTreeBuilder;
  std::deque<YamlNodeData> nodes_;
  const YamlNodeData* root_ = nullptr;
};

// Builds a document from the events of one. A node is in its parent from its start, so a
// collection still being read holds what has been read of it.
class YamlTreeBuilder : public YAML::EventHandler {
 public:
  explicit YamlTreeBuilder(YamlDocument& document) : document_(document) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override;
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override;
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override;
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value style) override;
  void OnSequenceEnd() override { open_.pop_back(); }
  void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value style) override;
  void OnMapEnd() override { open_.pop_back(); }

 private:
  YamlNodeData& add(YamlNodeData::Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor);
  void attach(const YamlNodeData* node);

  YamlDocument& document_;
  std::vector<YamlNodeData*> open_;               // the collections being read, innermost last
  std::vector<const YamlNodeData*> anchors_{{}};  // by number; anchors count from 1
};

// The first document of `in` (an empty one when there is none). Throws YAML::Exception for
// text that is not YAML, as yaml-cpp's own reader does.
YamlDocument load_yaml(std::istream& in);
YamlDocument load_yaml(const std::string& text);

}  // namespace panelsim
