// The runner protocol's frames: every message survives encoding, and bytes that are not a
// message are refused with what is wrong, never read past their end.
#include "runner/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "core/trace.h"

namespace panelsim::runner {
namespace {

// Checks that the 4-byte length in front counts the body alone, then drops it, as decode takes
// only the body.
std::vector<std::uint8_t> body_of(const Message& m) {
  const std::vector<std::uint8_t> frame = encode(m);
  EXPECT_EQ(frame_length(frame.data()), frame.size() - 4);
  return {frame.begin() + 4, frame.end()};
}

Message round_trip(const Message& m) {
  const std::vector<std::uint8_t> body = body_of(m);
  return decode(body.data(), body.size());
}

// Messages are compared by encoding them again and matching the bytes. That alone would miss a
// field that neither encode nor decode handles, so single fields are checked by value as well, and
// the values used are mostly not defaults.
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
  // The negative coordinate shows that the sign survives.
  text.position = {3, -4};
  text.failures = {{6, 3}, {1, 1}};
  text.kind = string;
  NeedleDescription needle_kind;
  needle_kind.source_token = 61;
  needle_kind.tip = {2, 30};
  needle_kind.turn_limit = 5;
  // Two points, the second with a host area of its own, so that a mix-up between the points would
  // show in the check of scale[1].
  needle_kind.scale = {{{1, 2}, 40.5, {0, 0}}, {{3, 4}, 350, {7, 8}}};
  ElementDescription needle_element;
  needle_element.kind = needle_kind;
  ElementDescription icon;
  icon.kind = IconDescription{0x5E, 4};
  ElementDescription drum;
  drum.bitmap_id = 300;
  // The fifth and the last value are y_source_token and y_max, which are read back at the end of
  // the test.
  drum.kind = MovingImageDescription{0, false, 0, 0, 24, true, 0, 9.5};
  GaugeDescription description{"x.gau",
                               "0x10000000",
                               "vq727_asi",
                               3,
                               2,
                               200,
                               200,
                               {root, text, needle_element, icon, drum},
                               {"vq727_asi", "vq727_mach"}};
  // The second bitmap has no bytes, so an empty list is covered inside a list that is not empty.
  Loaded loaded{7, description, {{300, {40, 0, 0, 0, 1, 2}}, {303, {}}}};

  Sync sync;
  sync.variables = {{61, 250.5}, {24, 4464}};
  sync.named = {{"Light", 1}};
  sync.tracing = false;
  Call press{2, Action::Press, 83, -113, {}};
  Call failures{1, Action::Failures, 0, 0, {6, 12}};
  // Set and SetNamed fill fields behind the ones the other calls use, so the calls in this list
  // differ in which of their fields matter.
  Call set{0, Action::Set, 0, 0, {}, {61, 180.25}, {}};
  Call set_named{0, Action::SetNamed, 0, 0, {}, {}, {"Light", -1}};
  sync.calls = {{0, Action::Update, 0, 0, {}}, press, failures, {2, Action::Unload, 0, 0, {}}, set, set_named};
  sync.want_states = true;

  Synced synced;
  // A report list is encoded bytes, so it is made by writing a frame and decoding it. The plain
  // decode copies the bytes, which lets them outlive the writer that ends with this lambda.
  synced.reports = [] {
    ReportWriter w;
    w.row(0, 4, "text", "0", "\"108.00\"");
    w.key(17, 0x100AC, 4464);
    const std::span<const std::uint8_t> frame = w.finish(Synced{});
    return std::get<Synced>(decode(frame.data() + 4, frame.size() - 4)).reports;
  }();
  synced.named = {{"Light", 0}};
  synced.pressed = {1, 0};
  ElementState needle;
  needle.needle_degrees = 123.456;
  needle.draw_flags = gauge::DrawHidden;
  needle.blanked = true;
  GaugeBindings nav1;
  nav1.bound.push_back(BoundVariableInfo{0, "Light", false});
  nav1.bound.push_back(BoundVariableInfo{24, "", true});
  nav1.areas.push_back(MouseAreaInfo{1, {83, 100, 20, 20}, 3, 0x21, true});
  // Gauge 3 has two elements and bindings, gauge 5 has neither, so the lengths of the nested lists
  // must be kept apart.
  synced.states = {{3, {needle, ElementState{}}, nav1}, {5, {}, {}}};

  // The list is kept by hand: a new kind of message is covered only once it is added here.
  const Message messages[] = {Hello{},
                              loaded,
                              sync,
                              synced,
                              Reports{synced.reports},
                              InfoText{"module x\n"},
                              Fault{"x.gau: the update routine faulted", 3, "x.gau", "update"},
                              Bye{},
                              Load{"/tmp/vq727_asi.gau", "vq727_mach"},
                              Info{"x.gau"},
                              Quit{}};
  for (const Message& m : messages) {
    SCOPED_TRACE(kind_name(m));
    EXPECT_EQ(body_of(round_trip(m)), body_of(m));
  }
  // The body is gone when the lambda returns, so `back` must own everything that is checked below.
  const Synced back = [&] {
    const std::vector<std::uint8_t> body = body_of(synced);
    return std::get<Synced>(decode(body.data(), body.size()));
  }();
  EXPECT_EQ(back.reports.bytes, synced.reports.bytes);
  // Read in place, the reports are the frame's own bytes, and the message encodes the same.
  const std::vector<std::uint8_t> body = body_of(synced);
  const Synced in_place = std::get<Synced>(decode(body.data(), body.size(), DecodeReports::InPlace));
  ASSERT_EQ(in_place.reports.view().size(), synced.reports.bytes.size());
  EXPECT_TRUE(in_place.reports.bytes.empty());
  // The view has to begin inside `body`, which proves that nothing was copied. It also means that
  // `body` must live as long as `in_place` is used.
  EXPECT_GE(in_place.reports.view().data(), body.data());
  EXPECT_LT(in_place.reports.view().data(), body.data() + body.size());
  EXPECT_TRUE(std::equal(synced.reports.bytes.begin(), synced.reports.bytes.end(), in_place.reports.view().begin()));
  EXPECT_EQ(body_of(in_place), body);
  EXPECT_EQ(back.states[0].states[0].needle_degrees, 123.456);
  EXPECT_TRUE(back.states[0].states[0].blanked);
  EXPECT_EQ(back.pressed, (std::vector<std::uint8_t>{1, 0}));
  const auto calls = std::get<Sync>(round_trip(sync));
  EXPECT_FALSE(calls.tracing);
  // The calls must come back in the order they were queued, since the checks below find each one
  // by its index.
  ASSERT_EQ(calls.calls.size(), 6u);
  EXPECT_EQ(calls.calls[1].y, -113);
  EXPECT_EQ(calls.calls[2].failures, (std::vector<std::uint32_t>{6, 12}));
  EXPECT_EQ(calls.calls[3].action, Action::Unload);
  EXPECT_EQ(calls.calls[4].variable.value, 180.25);
  EXPECT_EQ(calls.calls[5].named.name, "Light");
  EXPECT_EQ(calls.calls[5].named.value, -1);
  const auto gauge = std::get<Loaded>(round_trip(loaded));
  EXPECT_EQ(gauge.gauge, 7u);
  EXPECT_EQ(gauge.description.width, 200);
  EXPECT_EQ(gauge.description.module_key, "0x10000000");
  EXPECT_EQ(gauge.description.module_gauges, (std::vector<std::string>{"vq727_asi", "vq727_mach"}));
  const std::vector<ElementDescription>& elements = gauge.description.elements;
  ASSERT_EQ(elements.size(), 5u);
  EXPECT_EQ(elements[1].failures[0].reaction, 3u);
  EXPECT_EQ(elements[1].depth, 1);
  const auto& string_back = std::get<StringDescription>(elements[1].kind);
  EXPECT_EQ(string_back.font_name, "Courier New");
  EXPECT_EQ(string_back.source_token, 0x0Cu);
  const auto& needle_back = std::get<NeedleDescription>(elements[2].kind);
  // Index 1 of the second point's {7, 8}.
  EXPECT_EQ(needle_back.scale[1].host_area[1], 8u);
  EXPECT_EQ(std::get<IconDescription>(elements[3].kind).image_count, 4);
  const auto& drum_back = std::get<MovingImageDescription>(elements[4].kind);
  EXPECT_EQ(drum_back.y_source_token, 24u);
  EXPECT_EQ(drum_back.y_max, 9.5);
  EXPECT_EQ(back.states[0].bindings.bound[0].name, "Light");
  EXPECT_FALSE(back.states[0].bindings.bound[0].found);
  EXPECT_EQ(back.states[0].bindings.areas[0].area.x, 83);
  EXPECT_EQ(back.states[0].bindings.areas[0].event_mask, 0x21u);
  EXPECT_EQ(gauge.bitmaps[0].data.size(), 6u);
}

// What ReportWriter wrote, read back from the frame it made, one line a report.
std::vector<std::string> reports_in(std::span<const std::uint8_t> frame) {
  // The message stays in a local while the reader runs over the reports it holds.
  const Message m = decode(frame.data() + 4, frame.size() - 4);
  std::vector<std::string> lines;
  ReportReader reader(std::get<Synced>(m).reports);
  ReportView r;
  while (reader.next(r)) {
    std::string line = std::to_string(r.call) + " ";
    switch (r.kind) {
      case ReportKind::Row:
        line += std::to_string(r.element) + " " + r.event + " " + std::string(r.value) + " " + std::string(r.detail);
        break;
      case ReportKind::Key:
        line += "key " + std::to_string(r.id) + " " + std::to_string(r.parameter);
        break;
      case ReportKind::Visibility:
        line += "shown ";
        for (std::uint32_t i = 0; i < r.elements; ++i) line += r.shown_at(i) ? '1' : '0';
        break;
      case ReportKind::SameVisibility:
        line += "shown as before";
        break;
      case ReportKind::Number: {
        // The number crossed as a double and becomes text only here, on the reading side, by its
        // form.
        NumberText text;
        line += std::to_string(r.number.element) + " " + event_name(r.number.event) + " number " +
                std::string(text.of(r.number.value, r.number.form)) + " " + r.number.detail;
        break;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(RunnerProtocol, ReportsWrittenAsTheyComeAreReadBackInOrder) {
  Synced rest;
  rest.named = {{"Light", 1}};
  rest.pressed = {1};
  rest.states = {{0, {ElementState{}}, {}}};
  ReportWriter reports;
  // Nine elements: the ninth's bit is the first of a second byte.
  const std::uint8_t shown[] = {0b10110101, 0b1};
  // The calls are numbered 0, 3, 5 and 6: a call may have several reports, and calls without any
  // are simply skipped.
  reports.row(0, 4, "text", "0", "\"108.00\"");
  reports.key(3, 0x100AC, 4464);
  reports.row(3, -1, "click", "1", "area 2 repeat");
  // Bits are read from the lowest up: 0b10110101 gives 10101101, and the first bit of the second
  // byte adds the ninth 1, which makes the 101011011 expected below.
  reports.visibility(3, 9, shown);
  reports.same_visibility(5);
  reports.row(5, 7, std::string("visible").c_str(), "1", "");  // the same event by another pointer
  // Numbers go as numbers; one of a detail the wire has no place for goes as its text.
  const std::string moving_y = "moving y";
  // The detail comes from a string of its own, so it has to be recognised by its text and not by
  // its address.
  reports.number(6, {2, NumberEvent::Value, NumberForm::Real, 0.1, moving_y.c_str()});
  // A direction is brought into one turn and written with three decimals: -90.0004 becomes
  // 269.9996, which reads 270.000.
  reports.number(6, {3, NumberEvent::Direction, NumberForm::Direction, -90.0004, ""});
  reports.number(6, {4, NumberEvent::Image, NumberForm::Whole, 7, ""});
  // This one is expected as an ordinary row, "6 5 value 2.5 stripe", without the word "number".
  reports.number(6, {5, NumberEvent::Value, NumberForm::Real, 2.5, "stripe"});
  const std::span<const std::uint8_t> frame = reports.finish(rest);
  const std::vector<std::string> expected = {
      "0 4 text 0 \"108.00\"", "3 key 65708 4464",     "3 -1 click 1 area 2 repeat",    "3 shown 101011011",
      "5 shown as before",     "5 7 visible 1 ",       "6 2 value number 0.1 moving y", "6 3 direction number 270.000 ",
      "6 4 image number 7 ",   "6 5 value 2.5 stripe",
  };
  // The parameters are printed in decimal, so 0x100AC appears as 65708.
  EXPECT_EQ(reports_in(frame), expected);
  const Synced back = std::get<Synced>(decode(frame.data() + 4, frame.size() - 4));
  // Three rows, one key, two visibilities and four numbers make 10; the number sent as text counts
  // once like the others.
  EXPECT_EQ(back.reports.count, 10u);
  EXPECT_EQ(back.pressed, rest.pressed);
  EXPECT_EQ(back.named[0].name, "Light");
  // The buffer is kept, the reports are not.
  reports.clear();
  const std::span<const std::uint8_t> empty = reports.finish(rest);
  // With no reports left, the writer must produce the very bytes that encode makes of the same
  // reply, so the two ways of building a Synced agree on its layout.
  EXPECT_EQ(std::vector<std::uint8_t>(empty.begin(), empty.end()), encode(rest));
  // An unknown event is refused while writing, before it could reach a frame.
  EXPECT_THROW(reports.row(0, 1, "blinked", "1", ""), std::invalid_argument);
}

TEST(RunnerProtocol, ReportsSentInPartsAreTheReportsOfOneReply) {
  // The same reports in one Synced, and in two Reports ahead of a Synced holding the last.
  const auto write = [](ReportWriter& w, std::uint32_t from, std::uint32_t to) {
    // Two reports per call, a number and a key, so 30 calls give the 60 lines checked at the end.
    // Both values depend on the call, so a lost or swapped report shows.
    for (std::uint32_t call = from; call < to; ++call) {
      w.number(call, {1, NumberEvent::Value, NumberForm::Real, call * 0.5, "needle"});
      w.key(call, 0x100AC, call);
    }
  };
  ReportWriter whole;
  write(whole, 0, 30);
  const std::span<const std::uint8_t> one = whole.finish(Synced{});
  const std::vector<std::string> expected = reports_in(one);
  ReportWriter parts;
  std::vector<std::string> got;
  // Calls 0 to 9 and 10 to 19 go out as parts; 20 to 29 follow in the closing Synced.
  for (std::uint32_t from : {0u, 10u}) {
    write(parts, from, from + 10);
    EXPECT_GT(parts.size(), 0u);
    const std::span<const std::uint8_t> frame = parts.finish_part();
    const Message m = decode(frame.data() + 4, frame.size() - 4, DecodeReports::InPlace);
    ASSERT_TRUE(std::holds_alternative<Reports>(m));
    Synced as_reply;  // read through the same lines
    as_reply.reports = std::get<Reports>(m).reports;
    // Decoded in place, the list still refers to the frame in the writer's buffer. Encoding copies
    // it, and this has to happen before clear() lets the buffer be written again.
    const std::vector<std::uint8_t> reply = encode(as_reply);
    for (const std::string& line : reports_in(reply)) got.push_back(line);
    parts.clear();
  }
  write(parts, 20, 30);
  for (const std::string& line : reports_in(parts.finish(Synced{}))) got.push_back(line);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(expected.size(), 60u);
}

TEST(RunnerProtocol, EveryEventOfAReportIsOneTheTraceKnows) {
  // RunnerSession rejects a reply whose event trace_event does not know, so an event added to
  // ReportEvents alone would make good replies fail.
  for (const char* event : ReportEvents) EXPECT_NE(trace_event(event), nullptr) << event;
}

// This helper and the two after it take the bytes by value and return a changed copy, so one valid
// body can serve many cases.
std::vector<std::uint8_t> with(std::vector<std::uint8_t> bytes, std::initializer_list<std::uint8_t> more) {
  bytes.insert(bytes.end(), more);
  return bytes;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t drop) {
  // `drop` must not exceed the size, as the erase would then start before the beginning.
  bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(drop), bytes.end());
  return bytes;
}

std::vector<std::uint8_t> patched(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// Each case spoils a valid body, mostly in one byte, and names the error expected. The byte
// positions follow from the layout of the messages, so a change to the encoding means working them
// out again.
TEST(RunnerProtocol, GarbledOrShortMessagesAreRefused) {
  const auto hello = body_of(Hello{});
  const auto load = body_of(Load{"x.gau"});
  // kind, 2 empty lists, tracing, 1 call {gauge 4 bytes, action}, want_states.
  const auto release = body_of([] {
    Sync s;
    // The action is at byte 18, after 1 + 4 + 4 + 1 + 4 + 4 bytes, and want_states follows at 19;
    // the cases below patch both.
    s.calls = {{0, Action::Release, 0, 0, {}}};
    return s;
  }());
  const auto fault = body_of(Fault{"x.gau: broken", 1, "", ""});
  // The last element's kind is the byte before the module's gauge list's count and the bitmaps'.
  const auto one_element = body_of(Loaded{0, GaugeDescription{"", "", "g", 0, 0, 0, 0, {ElementDescription{}}}, {}});
  // A reply of no reports whose count claims 12.
  const auto synced = body_of(Synced{});
  // 16 M reports claimed in 16 MiB of report bytes: refused before any is read.
  std::vector<std::uint8_t> huge(16u << 20);
  huge[0] = static_cast<std::uint8_t>(Kind::Synced);
  const std::uint32_t claimed = 16u << 20;
  // What is taken off is the kind, the count, this length and three empty lists of 4 bytes each,
  // 21 bytes in all. The length is therefore right, and only the count is wrong: 16777216 reports
  // in 16777195 bytes.
  const auto huge_bytes = static_cast<std::uint32_t>(huge.size() - 1 - 4 - 4 - 3 * 4);
  std::memcpy(huge.data() + 1, &claimed, 4);
  std::memcpy(huge.data() + 5, &huge_bytes, 4);
  // One report each: its kind is at byte 13 (after the kind, the counts and its call), a row's
  // event at 18, a visibility's element count at 14.
  const auto one_report = [](auto write) {
    ReportWriter reports;
    write(reports);
    const std::span<const std::uint8_t> frame = reports.finish(Synced{});
    // Copied out, because the frame belongs to the writer, which ends here.
    return std::vector<std::uint8_t>(frame.begin() + 4, frame.end());
  };
  // The row takes 19 bytes: call 4, kind 1, element 4, event 1, and 9 for the two texts with their
  // lengths. With the count patched to 0, all 19 are left over.
  const auto row = one_report([](ReportWriter& w) { w.row(0, 1, "value", "2", ""); });
  const std::uint8_t nine[] = {0xFF, 0x01};
  // Nine elements fit in two bytes. Patched to 255 they would need 32, far more than the report
  // has.
  const auto shown = one_report([&](ReportWriter& w) { w.visibility(0, 9, nine); });
  // A number's event at byte 18, its form at 19 and its detail at 20.
  const auto number = one_report([](ReportWriter& w) {
    w.number(0, {1, NumberEvent::Value, NumberForm::Real, 2, ""});
  });
  struct Case {
    const char* what;
    std::vector<std::uint8_t> body;
    // Only a part of the error's text, so a case need not spell out the whole message.
    const char* error;
  };
  const Case cases[] = {
      {"reports past the end", patched(synced, 1, 12), "a count of 12 past the end of the message"},
      {"a count of reports the frame cannot hold", huge, "a count of 16777216 past the end of the message"},
      {"a report of no kind", patched(row, 13, 9), "a report of kind 9"},
      {"a row of no event", patched(row, 18, 9), "a report of event 9"},
      {"more reports than there are", patched(row, 1, 2), "a report ends early"},
      {"bytes after the last report", patched(row, 1, 0), "19 bytes after the last report"},
      {"visibility past its report", patched(shown, 14, 0xFF), "a report ends early"},
      {"a number of no event", patched(number, 18, 3), "a number of event 3"},
      {"a number of no form", patched(number, 19, 3), "a number of form 3"},
      {"a number of no detail", patched(number, 20, 4), "a number of detail 4"},
      {"empty", {}, "an empty message"},
      {"unknown kind", {0x7F}, "unknown message kind 127"},
      {"hello cut short", cut(hello, 1), "the message ends early"},
      {"bytes after the end", with(hello, {0}), "1 bytes after the end of the message"},
      // The path's length says 200 bytes, the message has 9.
      {"string past the end", patched(load, 1, 200), "a count of 200 past the end of the message"},
      {"list past the end", patched(release, 1, 0xFF), "past the end of the message"},
      {"unknown action", patched(release, 18, 11), "unknown action 11"},
      {"no action", patched(release, 18, 0), "unknown action 0"},
      {"flag neither 0 nor 1", patched(release, 19, 2), "a flag that is neither 0 nor 1"},
      // Kept: the kind, the line's count and 3 of its 13 bytes.
      {"fault cut inside its line", cut(fault, fault.size() - 8), "a count of 13 past the end of the message"},
      {"unknown element kind", patched(one_element, one_element.size() - 9, 9), "an alternative 9 of 5"},
  };
  // Decoded in place, the reports are refused as they are read.
  const auto decode_and_read = [](const std::vector<std::uint8_t>& body) {
    const Message m = decode(body.data(), body.size(), DecodeReports::InPlace);
    if (const auto* synced = std::get_if<Synced>(&m)) {
      ReportReader reader(synced->reports);
      ReportView report;
      // The loop needs no body: next checks each report as it reads it and throws at the first bad
      // one.
      while (reader.next(report)) {
      }
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both ways of decoding must refuse the bytes with the same words, although in place the error
    // in a report comes only from the reader.
    for (const bool in_place : {false, true}) {
      try {
        if (in_place) {
          decode_and_read(c.body);
        } else {
          decode(c.body.data(), c.body.size());
        }
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and fails the test too.
        ADD_FAILURE() << "decoded" << (in_place ? " in place" : "");
      } catch (const ProtocolError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    }
  }
}

TEST(RunnerProtocol, FrameLengthsOutsideAnyMessageAreRefused) {
  // 0 is refused because a body holds at least its kind. MaxFrame + 1 here and MaxFrame below pin
  // the limit from both sides, and 0xFFFFFFFF is the largest length the header can state.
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
