#include "trace.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

using namespace panelsim;

TEST(Trace, RealsInShortestExactForm) {
  struct {
    double value;
    const char* text;
  } const cases[] = {{62.5, "62.5"},
                     {0.1 + 0.2, "0.30000000000000004"},
                     {100, "100"},
                     {-0.0, "-0"},
                     {1e21, "1e+21"},
                     {std::numeric_limits<double>::quiet_NaN(), "nan"},
                     {-std::numeric_limits<double>::infinity(), "-inf"}};
  for (const auto& c : cases) EXPECT_EQ(format_real(c.value), c.text);
}

TEST(Trace, DegreesWithThreeDecimals) {
  EXPECT_EQ(format_degrees(90), "90.000");
  EXPECT_EQ(format_degrees(12.34567), "12.346");
  EXPECT_EQ(format_degrees(-0.0001), "0.000");
}

TEST(Trace, FieldsQuotedOnlyWhenNeeded) {
  EXPECT_EQ(csv_field("111.70"), "111.70");
  EXPECT_EQ(csv_field(""), "");
  EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
  EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csv_field(" 1"), "\" 1\"");
  EXPECT_EQ(csv_field("\x01\xB0"), "\"\\x01\\xB0\"");
}

TEST(Trace, RowsAsCsv) {
  std::ostringstream out;
  Trace trace(&out);
  trace.header();
  trace.add({3, "nav1", 2, "text", "111.7", "111.70"});
  trace.add({3, "nav1", -1, "key", "4464", "0x100AC"});
  EXPECT_EQ(out.str(),
            "update,gauge,element,event,value,detail\n3,nav1,2,text,111.7,111.70\n3,nav1,,key,4464,0x100AC\n");
}

}  // namespace
