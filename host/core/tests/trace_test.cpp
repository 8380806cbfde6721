#include "core/trace.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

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

// The exact digits, as std::to_chars gives them.
std::string exact(double value, bool fixed) {
  char text[64];
  const auto r = fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3)
                       : std::to_chars(text, text + sizeof text, value);
  const std::string s(text, r.ptr);
  return fixed && s == "-0.000" ? "0.000" : s;
}

// Whole numbers and thousandths take a short cut; it must give the exact digits everywhere,
// halves of a thousandth (rounded to even on the exact value) and the ends of the cut included.
TEST(Trace, ShortCutsGiveTheExactDigits) {
  std::vector<double> values = {0.0625, 0.0005,    1.0005, 359.9995, -0.0005, 2.5e-4,  99999,       100000, -99999,
                                1e9,    1e6 + 0.5, 0.001,  -0.001,   0.999,   99999.5, 1e5 - 0.001, -0.0,   0.1 + 0.2};
  for (int i = -40000; i <= 40000; ++i) values.push_back(i * 0.0125 + (i % 7) * 1e-9);
  for (int i = 0; i < 2000; ++i) values.push_back(99000.0 + i);
  // Thousandths and their neighbours: the few-decimals cut and the numbers just off it.
  for (int i = -3000; i <= 3000; ++i) {
    const double v = i / 1000.0;
    values.insert(values.end(), {v, std::nextafter(v, 1e9), std::nextafter(v, -1e9), 250 + v, -360 + v / 7});
  }
  for (double v : values) {
    EXPECT_EQ(format_degrees(v), exact(v, true)) << v;
    EXPECT_EQ(format_real(v), exact(v, false)) << v;
  }
  EXPECT_EQ(format_real(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(format_real(-std::numeric_limits<double>::infinity()), "-inf");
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
  trace.flush();
  EXPECT_EQ(out.str(),
            "update,gauge,element,event,value,detail\n3,nav1,2,text,111.7,111.70\n3,nav1,,key,4464,0x100AC\n");
}

// Visibility rows: an element's first, then only its changes; every one with every_visible.
TEST(Trace, VisibleRowsOnlyWhenTheyChange) {
  const TraceRow rows[] = {{1, "a", 1, "visible", "1", ""}, {1, "a", 2, "visible", "1", ""},
                           {1, "b", 1, "visible", "1", ""}, {2, "a", 1, "visible", "1", ""},
                           {2, "a", 2, "visible", "0", ""}, {3, "a", 2, "visible", "0", ""},
                           {3, "a", 1, "value", "1", ""},   {4, "a", 2, "visible", "1", ""}};
  for (const bool every : {false, true}) {
    std::ostringstream out;
    Trace trace(&out);
    trace.every_visible = every;
    for (const TraceRow& r : rows) trace.add(r);
    trace.flush();
    EXPECT_EQ(out.str(), every ? "1,a,1,visible,1,\n1,a,2,visible,1,\n1,b,1,visible,1,\n2,a,1,visible,1,\n"
                                 "2,a,2,visible,0,\n3,a,2,visible,0,\n3,a,1,value,1,\n4,a,2,visible,1,\n"
                               : "1,a,1,visible,1,\n1,a,2,visible,1,\n1,b,1,visible,1,\n2,a,2,visible,0,\n"
                                 "3,a,1,value,1,\n4,a,2,visible,1,\n");
  }
}

// Rows are handed over in blocks: a long run of them arrives whole and in order, at a flush
// or when the trace ends, after its header.
TEST(Trace, RowsReachTheStreamWholeAndInOrder) {
  std::ostringstream out;
  std::string expected = "update,gauge,element,event,value,detail\n";
  {
    Trace trace(&out);
    trace.header();
    for (long u = 0; u < 3000; ++u) {
      const TraceRow row{u, u % 2 ? "nav1" : "a,b", static_cast<int>(u % 30), "value", std::to_string(u * 7), "needle"};
      trace.add(row);
      expected += to_csv(row) + "\n";
    }
    const std::string long_text(40000, 'x');
    trace.add({3000, "a", 1, "text", "1", long_text});
    expected += "3000,a,1,text,1," + long_text + "\n";
  }
  EXPECT_EQ(out.str(), expected);
}

// A number row is the row add() writes for the number's text, whether it repeats the
// element's last row (copied) or not: across changed numbers, forms and details, -0 against
// 0, NaN, two details taking turns on one element, rows that follow others of the element,
// and past the blocks the rows are handed over in.
TEST(Trace, NumberRowsAreTheRowsOfTheirText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Event = NumberEvent;
  using Form = NumberForm;
  const NumberRow rows[] = {{1, Event::Value, Form::Real, 62.5, "needle"},
                            {1, Event::Direction, Form::Direction, -90, ""},
                            {2, Event::Value, Form::Real, 0, "moving x"},
                            {2, Event::Value, Form::Real, -0.0, "moving y"},
                            {3, Event::Image, Form::Whole, 7, ""},
                            {4, Event::Value, Form::Real, nan, "needle"},
                            {1, Event::Value, Form::Direction, 62.5, "needle"},
                            {5, Event::Value, Form::Real, 0.1 + 0.2, "a,b"}};
  std::ostringstream by_number, by_text;
  std::vector<TraceRow> observed;
  {
    Trace numbers(&by_number), texts(&by_text);
    numbers.observer = [&](const TraceRowView& r) { observed.push_back(to_row(r)); };
    const int key = numbers.gauge_key("g, 1");
    std::vector<NumberText> memos(std::size(rows));
    for (long update = 1; update <= 2000; ++update) {
      std::vector<NumberRow> batch;
      for (std::size_t i = 0; i < std::size(rows); ++i) {
        NumberRow r = rows[i];
        // Every third update the numbers change; the rest repeat them.
        if (update % 3 == 0 && r.form != Form::Whole) r.value += static_cast<double>(update);
        r.text = &memos[i];
        batch.push_back(r);
        char text[RealTextSize];
        texts.add({update, "g, 1", r.element, event_name(r.event), std::string(text, put_number(text, r.value, r.form)),
                   r.detail});
      }
      // In two reports, as a module gives them around another row.
      numbers.numbers(key, update, "g, 1", std::span(batch).first(3));
      numbers.numbers(key, update, "g, 1", std::span(batch).subspan(3));
      if (update % 500 == 0) texts.add({update, "g, 1", 2, "text", "1", std::string(60, 'x')});
      if (update % 500 == 0) numbers.add({update, "g, 1", 2, "text", "1", std::string(60, 'x')});
    }
  }
  EXPECT_EQ(by_number.str(), by_text.str());
  const std::string first =
      "1,\"g, 1\",1,value,62.5,needle\n1,\"g, 1\",1,direction,270.000,\n1,\"g, 1\",2,value,0,moving x\n";
  EXPECT_EQ(by_number.str().substr(0, first.size()), first);
  ASSERT_EQ(observed.size(), 2000 * std::size(rows) + 4);
  EXPECT_EQ(to_csv(observed[3]), "1,\"g, 1\",2,value,-0,moving y");
  EXPECT_EQ(to_csv(observed.back()), "2000,\"g, 1\",2,text,1," + std::string(60, 'x'));
}

// Every element's visibility at once gives the rows one visible row each gives, with rows of
// another text (as a runner may send) between them.
TEST(Trace, VisibilityOfEveryElementAsTheirRowsOneByOne) {
  const std::vector<std::vector<std::uint8_t>> updates = {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
  for (const bool every : {false, true}) {
    std::ostringstream at_once, one_by_one;
    {
      Trace a(&at_once), b(&one_by_one);
      a.every_visible = b.every_visible = every;
      const int key_a = a.gauge_key("g"), key_b = b.gauge_key("g");
      for (std::size_t u = 0; u < updates.size(); ++u) {
        const long update = static_cast<long>(u) + 1;
        a.visibility(key_a, update, "g", updates[u]);
        for (std::size_t e = 0; e < updates[u].size(); ++e)
          b.visible(key_b, update, "g", static_cast<int>(e), updates[u][e] != 0);
        if (u == 2) {
          for (Trace* t : {&a, &b}) t->add({update, "g", 1, "visible", "yes", ""});
        }
      }
    }
    EXPECT_EQ(at_once.str(), one_by_one.str());
    EXPECT_EQ(at_once.str(), every ? "1,g,0,visible,1,\n1,g,1,visible,1,\n1,g,2,visible,0,\n"
                                     "2,g,0,visible,1,\n2,g,1,visible,1,\n2,g,2,visible,0,\n"
                                     "3,g,0,visible,1,\n3,g,1,visible,0,\n3,g,2,visible,0,\n3,g,1,visible,yes,\n"
                                     "4,g,0,visible,0,\n4,g,1,visible,0,\n4,g,2,visible,1,\n"
                                     "5,g,0,visible,0,\n5,g,1,visible,0,\n5,g,2,visible,1,\n"
                                   : "1,g,0,visible,1,\n1,g,1,visible,1,\n1,g,2,visible,0,\n"
                                     "3,g,1,visible,0,\n3,g,1,visible,yes,\n"
                                     "4,g,0,visible,0,\n4,g,1,visible,0,\n4,g,2,visible,1,\n");
  }
}

TEST(Trace, CountsTheRowsItWritesByEvent) {
  Trace trace;
  const TraceRow rows[] = {{1, "a", 1, "visible", "1", ""},
                           {2, "a", 1, "visible", "1", ""},
                           {2, "a", -1, "key", "0", "0x100AC"},
                           {3, "b", -1, "key", "0", "0x100AC"},
                           {3, "b", -1, "miss", "", "4,5"}};
  for (const TraceRow& r : rows) trace.add(r);
  EXPECT_EQ(trace.count("visible"), 1) << "a repeat left out is not counted";
  EXPECT_EQ(trace.count("key"), 2);
  EXPECT_EQ(trace.count("miss"), 1);
  EXPECT_EQ(trace.count("text"), 0);
  EXPECT_EQ(trace.count("nonsense"), 0);
}

TEST(Trace, KeyEventsByTheirNames) {
  EXPECT_EQ(key_detail(0x100AC), "0x100AC nav1_swap");
  EXPECT_EQ(key_detail(0x10216), "0x10216 yaw_damper_slow");
  EXPECT_EQ(key_detail(0x12345), "0x12345");
}

}  // namespace
