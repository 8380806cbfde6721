/*
 * Turns yaml-cpp's parser events into a tree of nodes and answers lookups on it. load_yaml runs
 * the parser with a YamlTreeBuilder as its handler; a scalar, null or collection start goes
 * through add, which stores the node in the document and attaches it to the innermost collection
 * on open_, or makes it the root when nothing is open yet. A collection then stays on open_ until
 * its end event. YamlNode and its iterator point into that store, so they must not outlive the
 * document.
 */
#include "scenario/yaml_tree.h"

#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <sstream>

namespace panelsim {
namespace {

using Kind = YamlNodeData::Kind;

const YamlNodeData EmptyDocument{};  // null, without a mark
const std::string NoScalar;

}  // namespace

const std::string& YamlNode::Scalar() const { return IsScalar() ? data_->scalar : NoScalar; }

std::size_t YamlNode::size() const {
  if (IsSequence()) return data_->children.size();
  if (IsMap()) return data_->children.size() / 2;
  return 0;
}

YamlNode YamlNode::operator[](std::string_view key) const {
  if (!IsMap()) return {};
  const auto& c = data_->children;
  // Keys and values alternate in children, so the search steps by two, and the bound on i + 1
  // passes over a last key whose value is still to be read.
  for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
    if (c[i]->kind == Kind::Scalar && c[i]->scalar == key) return YamlNode(c[i + 1]);
  }
  return {};
}

YamlNode YamlNode::operator[](std::size_t index) const {
  if (!IsSequence() || index >= data_->children.size()) return {};
  return YamlNode(data_->children[index]);
}

YamlNode::Iterator YamlNode::begin() const { return {data_, 0}; }

YamlNode::Iterator YamlNode::end() const {
  // A mapping still being read may hold a key without its value yet: it is not a pair.
  const std::size_t n = IsSequence() ? data_->children.size() : IsMap() ? data_->children.size() / 2 * 2 : 0;
  return {data_, n};
}

YamlEntry YamlNode::Iterator::operator*() const {
  YamlEntry entry;
  if (node_->kind == Kind::Map) {
    entry.first = YamlNode(node_->children[at_]);
    entry.second = YamlNode(node_->children[at_ + 1]);
  } else {
    // Assigns the base part alone, so first and second stay nodes that are not there.
    static_cast<YamlNode&>(entry) = YamlNode(node_->children[at_]);
  }
  return entry;
}

YamlNode::Iterator& YamlNode::Iterator::operator++() {
  at_ += node_->kind == Kind::Map ? 2 : 1;
  return *this;
}

YamlNode YamlDocument::root() const { return YamlNode(root_ != nullptr ? root_ : &EmptyDocument); }

YamlNodeData& YamlTreeBuilder::add(Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor) {
  // A deque does not move its elements when it grows at the end, so the pointers kept in open_,
  // anchors_ and the parents' children stay valid.
  YamlNodeData& node = document_.nodes_.emplace_back();
  node.kind = kind;
  node.mark = mark;
  // Anchors are numbered in the order they are met, so an alias inside its anchor's own
  // collection finds it.
  if (anchor != YAML::NullAnchor) {
    if (anchors_.size() <= anchor) anchors_.resize(anchor + 1);
    anchors_[anchor] = &node;
  }
  attach(&node);
  return node;
}

void YamlTreeBuilder::attach(const YamlNodeData* node) {
  if (open_.empty()) {
    if (document_.root_ == nullptr) document_.root_ = node;
    return;
  }
  open_.back()->children.push_back(node);
}

void YamlTreeBuilder::OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) { add(Kind::Null, mark, anchor); }

void YamlTreeBuilder::OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) {
  if (anchor >= anchors_.size() || anchors_[anchor] == nullptr) return;
  // Inside its own anchor's collection, an alias would make the node hold itself, which no
  // reader of it could walk to the end of.
  if (std::find(open_.begin(), open_.end(), anchors_[anchor]) != open_.end())
    throw YAML::ParserException(mark, "an alias inside the node it names: a node cannot hold itself");
  attach(anchors_[anchor]);
}

void YamlTreeBuilder::OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                               const std::string& value) {
  add(Kind::Scalar, mark, anchor).scalar = value;
}

void YamlTreeBuilder::OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                                      YAML::EmitterStyle::value) {
  // add attaches the node to its parent before the push; pushed first, it would become its own
  // child.
  open_.push_back(&add(Kind::Sequence, mark, anchor));
}

void YamlTreeBuilder::OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                                 YAML::EmitterStyle::value) {
  open_.push_back(&add(Kind::Map, mark, anchor));
}

YamlDocument load_yaml(std::istream& in) {
  YamlDocument document;
  YAML::Parser parser(in);
  YamlTreeBuilder builder(document);
  // With no document in the stream, root_ stays null and root() answers with EmptyDocument.
  parser.HandleNextDocument(builder);
  return document;
}

YamlDocument load_yaml(const std::string& text) {
  std::istringstream in(text);
  return load_yaml(in);
}

}  // namespace panelsim
