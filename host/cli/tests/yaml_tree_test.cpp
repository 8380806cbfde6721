// The scenario's YAML tree answers as yaml-cpp's own nodes do for every document: kind, value,
// mark, size, lookups by key and by place, in the order written; and a node that would hold
// itself is one line, not a reader walking it forever.
#include "scenario/yaml_tree.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

namespace panelsim {
namespace {

// Walks both trees in step and recurses into children, growing `where` into a path such as
// 'text'.timeline/0.at for messages. The kinds are asserted first because the indexing below
// depends on them; a failed ASSERT leaves only this call, so sibling nodes are still compared.
void expect_alike(const YAML::Node& theirs, const YamlNode& ours, const std::string& where) {
  ASSERT_EQ(ours.IsMap(), theirs.IsMap()) << where;
  ASSERT_EQ(ours.IsSequence(), theirs.IsSequence()) << where;
  ASSERT_EQ(ours.IsScalar(), theirs.IsScalar()) << where;
  ASSERT_EQ(ours.IsNull(), theirs.IsNull()) << where;
  EXPECT_EQ(ours.Scalar(), theirs.Scalar()) << where;
  EXPECT_EQ(ours.Mark().line, theirs.Mark().line) << where;
  EXPECT_EQ(ours.Mark().column, theirs.Mark().column) << where;
  EXPECT_EQ(ours.size(), theirs.size()) << where;
  if (theirs.IsSequence()) {
    for (std::size_t i = 0; i < theirs.size(); ++i) expect_alike(theirs[i], ours[i], where + "/" + std::to_string(i));
    EXPECT_FALSE(ours[theirs.size()]) << where << ": past the end";
  } else if (theirs.IsMap()) {
    // Entries are paired by place, not by key, so a different order shows up, and both entries of
    // a key written twice are compared.
    auto mine = ours.begin();
    for (const auto& pair : theirs) {
      const YamlEntry entry = *mine;
      ++mine;
      expect_alike(pair.first, entry.first, where + " key");
      expect_alike(pair.second, entry.second, where + "." + pair.first.Scalar());
      // For a repeated key this demands the same pick as yaml-cpp's. Keys that are sequences or
      // null have no text to look up and are compared only by place above.
      if (pair.first.IsScalar()) {
        expect_alike(theirs[pair.first.Scalar()], ours[pair.first.Scalar()], where + "[" + pair.first.Scalar() + "]");
      }
    }
    EXPECT_FALSE(ours["no such key"]) << where;
    EXPECT_FALSE(ours["no such key"].Mark().line != -1) << where << ": a key not there has no mark";
  }
}

TEST(YamlTree, AnswersAsYamlCppsNodes) {
  const char* documents[] = {
      "",
      "# only a comment\n",
      "rate: 18\ngauges:\n  - {name: asi, module: vq727_asi, at: [0, 0]}\n",
      "timeline:\n  - {at: 1s, set: {61: 250, Light: 0}}\n  - at: 2\n    click: {gauge: asi, x: 3, y: 4, hold: 2s}\n",
      "a: ~\nb:\nc: null\nd: 'quoted ~'\ne: \"x: y\"\nf: !!str 5\n",
      "{at: 1, at: 2, [1, 2]: 3, ~: 4}\n",
      "- &a {x: 1}\n- *a\n- [*a, *a]\n",
      "  {at: 5, frame: f}\n",
      "multi: |\n  line one\n  line two\nfolded: >\n  a\n  b\n",
      "[1, [2, [3, {four: 4}]]]\n",
  };
  for (const char* text : documents) {
    // The loaded tree is a temporary that lasts until this full expression ends, which covers the
    // whole walk.
    expect_alike(YAML::Load(text), load_yaml(std::string(text)).root(), std::string("'") + text + "'");
  }
}

TEST(YamlTree, ANodeThatWouldHoldItselfIsRefused) {
  for (const char* text : {"&a [*a]\n", "timeline: &t\n  - {at: 1, set: *t}\n", "&m {k: *m}\n"}) {
    try {
      load_yaml(std::string(text));
      ADD_FAILURE() << text << ": read";
    } catch (const YAML::Exception& e) {
      // Compares msg rather than what(), which also carries the position in the text.
      EXPECT_EQ(e.msg, "an alias inside the node it names: a node cannot hold itself") << text;
    }
  }
}

}  // namespace
}  // namespace panelsim
