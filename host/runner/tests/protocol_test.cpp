// The runner protocol's frames: every message survives encoding, and bytes that are not a
// message are refused with what is wrong, never read past their end.
#include "protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace panelsim::runner {
namespace {

std::vector<std::uint8_t> body_of(const Message& m) {
  const std::vector<std::uint8_t> frame = encode(m);
  EXPECT_EQ(frame_length(frame.data()), frame.size() - 4);
  return {frame.begin() + 4, frame.end()};
}

Message round_trip(const Message& m) {
  const std::vector<std::uint8_t> body = body_of(m);
  return decode(body.data(), body.size());
}

TEST(RunnerProtocol, EveryKindOfMessageSurvivesEncoding) {
  // Every element kind, with the fields of its own set.
  ElementDescription root;
  root.bitmap_id = 100;
  StringDescription string;
  string.source_token = 0x0C;
  string.text_routine = true;
  string.box_size = {40, 20};
  string.font_name = "Courier New";
  string.font_weight = 700;
  string.text_format = 0x25;
  string.max_chars = 7;
  ElementDescription text;
  text.parent = 0;
  text.depth = 1;
  text.bitmap_id = -1;
  text.position = {3, -4};
  text.failures = {{6, 3}, {1, 1}};
  text.kind = string;
  NeedleDescription needle_kind;
  needle_kind.source_token = 61;
  needle_kind.tip = {2, 30};
  needle_kind.turn_limit = 5;
  needle_kind.scale = {{{1, 2}, 40.5, {0, 0}}, {{3, 4}, 350, {7, 8}}};
  ElementDescription needle_element;
  needle_element.kind = needle_kind;
  ElementDescription icon;
  icon.kind = IconDescription{0x5E, 4};
  ElementDescription drum;
  drum.bitmap_id = 300;
  drum.kind = MovingImageDescription{0, false, 0, 0, 24, true, 0, 9.5};
  Loaded loaded{"vq727_asi", {root, text, needle_element, icon, drum}, {{300, {40, 0, 0, 0, 1, 2}}, {303, {}}}};

  Sync sync;
  sync.variables = {{61, 250.5}, {24, 4464}};
  sync.named = {{"Light", 1}};
  sync.failures = {{6, true}};
  sync.action = Action::Press;
  sync.press_gauge = "nav1";
  sync.press_x = 83;
  sync.press_y = -113;
  sync.want_states = true;

  Sync run;
  run.action = Action::Update;
  run.updates = 18;

  Synced synced;
  synced.rows = {{0, 1, 4, "text", "0", "\"108.00\""}, {17, 0, -1, "key", "4464", "0x100AC"}};
  synced.keys = {{0x100AC, 4464}};
  synced.named = {{"Light", 0}};
  ElementState needle;
  needle.needle_degrees = 123.456;
  needle.draw_flags = gauge::DrawHidden;
  needle.blanked = true;
  synced.states = {{needle, ElementState{}}, {}};
  GaugeBindings nav1;
  nav1.gauge = "nav1";
  nav1.bound.push_back(BoundVariableInfo{0, "Light", false});
  nav1.bound.push_back(BoundVariableInfo{24, "", true});
  nav1.areas.push_back(MouseAreaInfo{1, {83, 100, 20, 20}, 3, 0x21, true});
  synced.bindings = {nav1, GaugeBindings{"asi", {}, {}}};

  const Message messages[] = {Hello{},
                              loaded,
                              sync,
                              synced,
                              InfoText{"module x\n"},
                              Fault{"x.gau: broken", 3},
                              Bye{},
                              Load{"asi", "/tmp/vq727_asi.gau"},
                              Info{"x.gau"},
                              Quit{}};
  for (const Message& m : messages) {
    SCOPED_TRACE(kind_name(m));
    EXPECT_EQ(body_of(round_trip(m)), body_of(m));
  }
  const auto back = std::get<Synced>(round_trip(synced));
  EXPECT_EQ(back.rows[0].detail, "\"108.00\"");
  EXPECT_EQ(back.rows[1].update, 17u);
  EXPECT_EQ(std::get<Sync>(round_trip(run)).updates, 18u);
  EXPECT_EQ(back.states[0][0].needle_degrees, 123.456);
  EXPECT_TRUE(back.states[0][0].blanked);
  const auto press = std::get<Sync>(round_trip(sync));
  EXPECT_EQ(press.press_gauge, "nav1");
  EXPECT_EQ(press.press_y, -113);
  const auto description = std::get<Loaded>(round_trip(loaded));
  ASSERT_EQ(description.elements.size(), 5u);
  EXPECT_EQ(description.elements[1].failures[0].reaction, 3u);
  EXPECT_EQ(description.elements[1].depth, 1);
  const auto& string_back = std::get<StringDescription>(description.elements[1].kind);
  EXPECT_EQ(string_back.font_name, "Courier New");
  EXPECT_EQ(string_back.source_token, 0x0Cu);
  const auto& needle_back = std::get<NeedleDescription>(description.elements[2].kind);
  EXPECT_EQ(needle_back.scale[1].host_area[1], 8u);
  EXPECT_EQ(std::get<IconDescription>(description.elements[3].kind).image_count, 4);
  const auto& drum_back = std::get<MovingImageDescription>(description.elements[4].kind);
  EXPECT_EQ(drum_back.y_source_token, 24u);
  EXPECT_EQ(drum_back.y_max, 9.5);
  EXPECT_EQ(back.bindings[0].bound[0].name, "Light");
  EXPECT_FALSE(back.bindings[0].bound[0].found);
  EXPECT_EQ(back.bindings[0].areas[0].area.x, 83);
  EXPECT_EQ(back.bindings[0].areas[0].event_mask, 0x21u);
  EXPECT_EQ(description.bitmaps[0].data.size(), 6u);
}

TEST(RunnerProtocol, RowsWrittenAsTheyComeMakeTheSameMessage) {
  Synced whole;
  whole.rows = {
      {0, 1, 4, "text", "0", "\"108.00\""}, {3, 0, -1, "key", "4464", "0x100AC"}, {3, 2, 7, "visible", "1", ""}};
  whole.keys = {{0x100AC, 4464}};
  whole.states = {{ElementState{}}};
  Synced rest = whole;
  rest.rows.clear();
  RowWriter rows;
  for (const RowEntry& r : whole.rows) rows.add(r.update, r.gauge, r.element, r.event, r.value, r.detail);
  EXPECT_EQ(rows.count(), 3u);
  EXPECT_EQ(encode(rest, rows), encode(whole));
  rows.clear();
  EXPECT_EQ(encode(rest, rows), encode(rest));
}

std::vector<std::uint8_t> with(std::vector<std::uint8_t> bytes, std::initializer_list<std::uint8_t> more) {
  bytes.insert(bytes.end(), more);
  return bytes;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

std::vector<std::uint8_t> patched(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(RunnerProtocol, GarbledOrShortMessagesAreRefused) {
  const auto hello = body_of(Hello{});
  const auto load = body_of(Load{"asi", "x.gau"});
  const auto release = body_of([] {
    Sync s;
    s.action = Action::Release;
    return s;
  }());
  const auto fault = body_of(Fault{"x.gau: broken", 1});
  // The last element's kind is the byte before the bitmaps' count.
  const auto one_element = body_of(Loaded{"g", {ElementDescription{}}, {}});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> body;
    const char* error;
  };
  const Case cases[] = {
      {"empty", {}, "an empty message"},
      {"unknown kind", {0x7F}, "unknown message kind 127"},
      {"hello cut short", cut(hello, 1), "the message ends early"},
      {"bytes after the end", with(hello, {0}), "1 bytes after the end of the message"},
      // The name's length says 200 bytes, the message has 12.
      {"string past the end", patched(load, 1, 200), "a count of 200 past the end of the message"},
      {"list past the end", patched(release, 1, 0xFF), "past the end of the message"},
      {"unknown action", patched(release, 13, 9), "unknown action 9"},
      {"flag neither 0 nor 1", patched(release, 14, 2), "a flag that is neither 0 nor 1"},
      {"fault cut inside its line", cut(fault, 6), "a count of 13 past the end of the message"},
      {"unknown element kind", patched(one_element, one_element.size() - 5, 9), "an alternative 9 of 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      decode(c.body.data(), c.body.size());
      ADD_FAILURE() << "decoded";
    } catch (const ProtocolError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(RunnerProtocol, FrameLengthsOutsideAnyMessageAreRefused) {
  const std::uint32_t lengths[] = {0, MaxFrame + 1, 0xFFFFFFFF};
  for (std::uint32_t length : lengths) {
    std::uint8_t header[4];
    std::memcpy(header, &length, 4);
    EXPECT_THROW(frame_length(header), ProtocolError) << length;
  }
  std::uint8_t largest[4];
  std::memcpy(largest, &MaxFrame, 4);
  EXPECT_EQ(frame_length(largest), MaxFrame);
}

}  // namespace
}  // namespace panelsim::runner
