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
  ElementDescription text;
  text.kind = gauge::KindString;
  text.bitmap_id = -1;
  text.position = {3, -4};
  text.parent = 0;
  text.failures = {{6, 3}, {1, 1}};
  text.box_size = {40, 20};
  text.font_name = "Courier New";
  text.font_weight = 700;
  text.text_format = 0x25;
  text.max_chars = 7;
  ElementDescription drum;
  drum.kind = gauge::KindMovingImage;
  drum.bitmap_id = 300;
  drum.y_min = 0;
  drum.y_max = 9.5;
  Loaded loaded{"vq727_asi", {text, drum}, {{300, {40, 0, 0, 0, 1, 2}}, {303, {}}}};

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
  EXPECT_EQ(description.elements[0].font_name, "Courier New");
  EXPECT_EQ(description.elements[0].failures[0].reaction, 3u);
  EXPECT_EQ(description.elements[1].y_max, 9.5);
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
