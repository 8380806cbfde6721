// The radio head on the loaded modules, both receivers: records, host calls, texts, tuning
// and swap. Natively on the twins; in the win32 build on the real .GAU files under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gauge_life.h"
#include "host_vocabulary.h"
#include "loaded_module.h"
#include "radio_layout.h"
#include "recording_host.h"

namespace {

using gauge::ElementHeader;
using gauge::GaugeHeader;
using gauge::MouseRect;
using gauge::StaticImageElement;
using gauge::StringElement;
using gauge::VariableValue;
using gauge_test::HostCall;
using gauge_test::LoadedModule;
using gauge_test::Op;
using gauge_test::RecordingHost;
using KeyEvent = std::pair<std::uint32_t, std::uint32_t>;

struct Variant {
  const char* path;
  const char* gauge_name;
  std::uint32_t token;
  std::uint32_t swap_event;
  std::uint32_t initial_standby;  // hundredths
  const char* initial_text;
};

const Variant Nav1 = {RADIO_NAV1_MODULE, "muor_radio_nav1", gauge::TokenNav1Active, gauge::KeyNav1Swap, 11170,
                      "111.70"};
const Variant Nav2 = {RADIO_NAV2_MODULE, "muor_radio_nav2", gauge::TokenNav2Active, gauge::KeyNav2Swap, 11450,
                      "114.50"};

// Mouse list entries.
enum Entry { Transfer = 1, WholeDown = 2, WholeUp = 3, FractionDown = 4, FractionUp = 5 };

// Written here from the digits, independently of the gauge's own arithmetic.
std::uint32_t bcd(std::uint32_t hundredths) {
  std::uint32_t s = hundredths - 10000, code = 0;
  for (int shift = 0; shift < 16; shift += 4, s /= 10) code |= (s % 10) << shift;
  return code;
}
std::string two_decimals(std::uint32_t hundredths) {
  const std::uint32_t fraction = hundredths % 100;
  return std::to_string(hundredths / 100) + "." + static_cast<char>('0' + fraction / 10) +
         static_cast<char>('0' + fraction % 10);
}

constexpr int MaxChars = 6;
constexpr char Untouched = '#';

// One loaded radio with its records found, text buffers as the host gives them, and a small
// simulator: key events become the receiver's variable when apply_key_events is called.
class LoadedRadio {
 public:
  explicit LoadedRadio(const Variant& v, RecordingHost& host) : variant(v), host_(host) {
    module_ = std::make_unique<LoadedModule>(v.path);
    module_->attach(host.services());
    header = &module_->header();
    face = reinterpret_cast<StaticImageElement*>(*header->root);
    active = reinterpret_cast<StringElement*>(face->header.children[0]);
    standby = reinterpret_cast<StringElement*>(face->header.children[1]);
    std::memset(active_buffer, Untouched, sizeof active_buffer);
    std::memset(standby_buffer, Untouched, sizeof standby_buffer);
    active->text = active_buffer;
    standby->text = standby_buffer;
  }

  void install() {
    header->install(0);
    for (const HostCall& c : host_.calls) {
      if (c.op == Op::InstallMouseRects) rects = static_cast<MouseRect*>(const_cast<void*>(c.first));
    }
    ASSERT_NE(rects, nullptr);
    header->initialize();
    host_.clear();
  }

  // The host's refresh of the upper line with a variable value, and of the lower line.
  std::string upper(std::uint32_t value_word, double* result = nullptr) {
    VariableValue value{};
    value.words[0] = value_word;
    const double r = active->text_routine(value);
    if (result != nullptr) *result = r;
    return text_of(active_buffer);
  }
  std::string lower(double* result = nullptr) {
    const double r = standby->text_routine(VariableValue{});
    if (result != nullptr) *result = r;
    return text_of(standby_buffer);
  }

  std::uint32_t click(Entry entry) { return rects[entry].click_routine(0, 0); }

  // Puts a frequency on the lower line the only way it gets there from outside: show it on
  // the upper line, then swap.
  void set_standby(std::uint32_t hundredths) {
    upper(bcd(hundredths));
    click(Transfer);
    host_.clear();
  }

  // One host update: the variable of the upper line refreshed, then both text routines.
  void update() {
    host_.on_update_elements = [this](ElementHeader*) {
      upper(host_.variables[active->sources[0].token].words[0]);
      lower();
    };
    header->update();
    host_.on_update_elements = nullptr;
  }
  std::string shown_upper() const { return active_buffer; }
  std::string shown_lower() const { return standby_buffer; }

  // The simulator carries out the swap events in order: the receiver takes the new frequency.
  void apply_key_events() {
    for (const KeyEvent& e : host_.key_events()) {
      if (e.first == variant.swap_event) host_.variables[variant.token].words[0] = e.second;
    }
    host_.clear();
  }

  const Variant& variant;
  GaugeHeader* header = nullptr;
  StaticImageElement* face = nullptr;
  StringElement* active = nullptr;
  StringElement* standby = nullptr;
  MouseRect* rects = nullptr;

 private:
  std::string text_of(const char* buffer) {
    const size_t length = std::strlen(buffer);
    EXPECT_LE(length, static_cast<size_t>(MaxChars));
    for (size_t i = MaxChars + 1; i < sizeof active_buffer; ++i) {
      EXPECT_EQ(buffer[i], Untouched) << "text routine wrote past max_chars + 1 at byte " << i;
    }
    return buffer;
  }

  RecordingHost& host_;
  std::unique_ptr<LoadedModule> module_;
  char active_buffer[16];
  char standby_buffer[16];
};

class Radio : public ::testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    radio = std::make_unique<LoadedRadio>(GetParam(), host);
    radio->install();
  }
  const Variant& v() const { return GetParam(); }

  RecordingHost host;
  std::unique_ptr<LoadedRadio> radio;
};

INSTANTIATE_TEST_SUITE_P(BothReceivers, Radio, ::testing::Values(Nav1, Nav2),
                         [](const auto& info) { return std::string(info.param.gauge_name); });

// The module as loaded, before any gauge routine has run.
class RadioModule : public ::testing::TestWithParam<Variant> {
 protected:
  const Variant& v() const { return GetParam(); }
  RecordingHost fresh_host;
  LoadedModule module{GetParam().path};
};

INSTANTIATE_TEST_SUITE_P(BothReceivers, RadioModule, ::testing::Values(Nav1, Nav2),
                         [](const auto& info) { return std::string(info.param.gauge_name); });

TEST_P(RadioModule, HeaderAndModuleRecords) {
  const GaugeHeader& header = module.header();
  EXPECT_EQ(header.version, 0x262u);
  EXPECT_STREQ(header.name, v().gauge_name);
  EXPECT_EQ(header.default_size, 149u);
  EXPECT_EQ(module.linkage().linkage_id, 0x13u);
  EXPECT_NE(module.linkage().init_routine, nullptr);
  EXPECT_EQ(module.linkage().init_routine, module.linkage().deinit_routine) << "one empty routine fills both";
  EXPECT_EQ(module.linkage().gauges[1], nullptr);
  module.attach(fresh_host.services());
  module.linkage().init_routine();
  EXPECT_TRUE(fresh_host.calls.empty());
}

bool overlap(const gauge::PixelBox& a, const gauge::PixelBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool on_face(const gauge::PixelBox& b) {
  return b.x >= 0 && b.y >= 0 && b.x + b.width <= radio::layout::FaceWidth &&
         b.y + b.height <= radio::layout::FaceHeight;
}
gauge::PixelBox box_of(const StringElement& s) {
  return {s.header.position.x, s.header.position.y, s.box_size.x, s.box_size.y};
}

// The face holds the two lines; they are one look, one above the other on the face, and differ
// only in where they are, what they read (the upper line the receiver's frequency, the lower
// none) and their routine. One failure list freezes both.
TEST_P(Radio, TwoLinesOfOneLookOnTheFace) {
  const ElementHeader& face = radio->face->header;
  EXPECT_EQ(face.kind, gauge::KindStaticImage);
  EXPECT_EQ(face.failures, nullptr);
  EXPECT_EQ(face.gauge, radio->header);
  EXPECT_EQ(face.children[2], nullptr) << "two children";
  const StringElement& upper = *radio->active;
  const StringElement& lower = *radio->standby;
  for (const StringElement* line : {&upper, &lower}) {
    const StringElement& s = *line;
    SCOPED_TRACE(&s == &upper ? "upper" : "lower");
    EXPECT_EQ(s.header.kind, gauge::KindString);
    EXPECT_EQ(s.header.children, nullptr);
    EXPECT_EQ(s.header.gauge, radio->header);
    EXPECT_NE(s.text_routine, nullptr);
    EXPECT_TRUE(on_face(box_of(s)));
    EXPECT_EQ(s.sources[1].token | s.sources[2].token, 0u);
    EXPECT_GE(s.max_chars, static_cast<int>(std::strlen("117.95")));
    const std::size_t name = std::strlen(s.font_name);
    ASSERT_LT(name, sizeof s.font_name);
    for (std::size_t i = name; i < sizeof s.font_name; ++i) EXPECT_EQ(s.font_name[i], 0) << "a name NUL-padded";
  }
  EXPECT_EQ(upper.sources[0].token, v().token);
  EXPECT_EQ(lower.sources[0].token, 0u);
  EXPECT_NE(upper.text_routine, lower.text_routine);
  EXPECT_EQ(upper.header.position.x, lower.header.position.x);
  EXPECT_GT(lower.header.position.y, upper.header.position.y);
  EXPECT_FALSE(overlap(box_of(upper), box_of(lower)));
  // One look.
  EXPECT_EQ(lower.header.bitmap_id, upper.header.bitmap_id);
  EXPECT_EQ(lower.header.draw_flags, upper.header.draw_flags);
  EXPECT_EQ(lower.header.failures, upper.header.failures) << "one shared failure list";
  EXPECT_EQ(lower.box_size.x, upper.box_size.x);
  EXPECT_EQ(lower.box_size.y, upper.box_size.y);
  EXPECT_EQ(lower.text_colour, upper.text_colour);
  EXPECT_EQ(lower.back_colour, upper.back_colour);
  EXPECT_EQ(lower.highlight_colour, upper.highlight_colour);
  EXPECT_STREQ(lower.font_name, upper.font_name);
  EXPECT_EQ(lower.font_weight, upper.font_weight);
  EXPECT_EQ(lower.font_charset, upper.font_charset);
  EXPECT_EQ(lower.text_format, upper.text_format);
  EXPECT_EQ(lower.max_chars, upper.max_chars);
  ASSERT_NE(upper.header.failures, nullptr);
  EXPECT_EQ(upper.header.failures[0].reaction, gauge::ReactionFreeze);
  EXPECT_EQ(upper.header.failures[1].failure, 0u) << "one failure";
}

// The transfer button, then the knob's four quarters: left lowers, right raises, the upper row
// whole megahertz, the lower the fraction; the steps repeat while held, the button does not.
// No two areas overlap, and all lie on the face.
TEST_P(Radio, ButtonAndKnobQuarters) {
  const MouseRect* r = radio->rects;
  EXPECT_EQ(r[0].entry_kind, gauge::MouseGroupStart);
  EXPECT_EQ(r[6].entry_kind, gauge::MouseGroupEnd);
  EXPECT_EQ(r[7].entry_kind, gauge::MouseListEnd);
  constexpr std::uint32_t Step = gauge::MouseClick | gauge::MouseRepeat;
  EXPECT_EQ(r[Transfer].cursor, gauge::CursorPress);
  EXPECT_EQ(r[Transfer].event_mask, gauge::MouseClick);
  for (Entry down : {WholeDown, FractionDown}) {
    const MouseRect& left = r[down];
    const MouseRect& right = r[down + 1];
    SCOPED_TRACE(down);
    EXPECT_EQ(left.cursor, gauge::CursorDecrease);
    EXPECT_EQ(right.cursor, gauge::CursorIncrease);
    EXPECT_EQ(left.event_mask, Step);
    EXPECT_EQ(right.event_mask, Step);
    EXPECT_EQ(right.area.x, left.area.x + left.area.width) << "the halves adjoin";
    EXPECT_EQ(right.area.y, left.area.y);
    EXPECT_EQ(right.area.width, r[WholeDown].area.width) << "one size";
    EXPECT_EQ(right.area.height, r[WholeDown].area.height) << "one size";
    EXPECT_EQ(left.area.width, r[WholeDown].area.width) << "one size";
    EXPECT_EQ(left.area.height, r[WholeDown].area.height) << "one size";
  }
  EXPECT_EQ(r[FractionDown].area.x, r[WholeDown].area.x);
  EXPECT_GE(r[FractionDown].area.y, r[WholeDown].area.y + r[WholeDown].area.height) << "the fraction row below";
  for (int i = Transfer; i <= FractionUp; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].entry_kind, gauge::MouseArea);
    EXPECT_NE(r[i].click_routine, nullptr);
    EXPECT_EQ(r[i].zero_a | r[i].zero_b | r[i].zero_c, 0u);
    EXPECT_TRUE(on_face(r[i].area));
    for (int j = i + 1; j <= FractionUp; ++j) EXPECT_FALSE(overlap(r[i].area, r[j].area)) << "and " << j;
  }
}

// No variable records: the upper line's source is the host's to refresh.
TEST_P(RadioModule, LifecycleCallOrder) {
  using gauge_test::Root;
  using gauge_test::Routine;
  using gauge_test::TheMouseList;
  module.attach(fresh_host.services());
  gauge_test::expect_life(
      fresh_host, module.header(),
      {{Routine::Query, {{Op::QueryGauge, Root}}},
       {Routine::Install,
        {{Op::InstallElements, Root}, {Op::InstallMouseRects, TheMouseList}, {Op::RegisterMouseRects, TheMouseList}}},
       {Routine::Initialize, {{Op::InitializeElements, Root}}},
       {Routine::Update, {{Op::UpdateElements, Root}}},
       {Routine::Generate, {{Op::GenerateElements, Root}}},
       {Routine::Draw, {{Op::PlotElements, Root}}},
       {Routine::Kill, {{Op::UnregisterMouseRects, TheMouseList}, {Op::KillElements, Root}}}});
}

TEST_P(Radio, FreshModuleShowsTheVariantsStandby) {
  double result = 0;
  EXPECT_EQ(radio->lower(&result), v().initial_text);
  EXPECT_EQ(result, v().initial_standby / 100.0);
}

// Every code: its exact frequency on the upper line (bits 16-31 ignored), at most 6
// characters, and that frequency becomes the standby at the next swap; the swap after that
// sends it back as a code that decodes to the same frequency.
TEST_P(Radio, EveryCodeShowsItsFrequencyAndSwapsIntoTheStandby) {
  std::uint32_t previous = v().initial_standby;
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
    const std::uint32_t hundredths =
        10000 + 1000 * (code >> 12) + 100 * ((code >> 8) & 0xF) + 10 * ((code >> 4) & 0xF) + (code & 0xF);
    const std::string text = two_decimals(hundredths);
    double result = 0;
    ASSERT_EQ(radio->upper(code | (code << 16) | 0x80000000u, &result), text) << std::hex << code;
    ASSERT_EQ(result, hundredths / 100.0);

    host.clear();
    ASSERT_EQ(radio->click(Transfer), 1u);
    ASSERT_EQ(radio->lower(), text);
    const auto events = host.key_events();
    if (previous < 20000) {
      ASSERT_EQ(events.size(), 1u) << previous;
      ASSERT_EQ(events[0].first, v().swap_event);
      ASSERT_EQ(events[0].second, bcd(previous)) << previous;
    } else {
      ASSERT_TRUE(events.empty()) << "no code for " << previous;
    }
    previous = hundredths;
  }
}

TEST_P(Radio, TuningSteps) {
  struct Case {
    std::uint32_t from;
    Entry press;
    int times;
    const char* text;
  };
  const Case cases[] = {
      {10835, WholeDown, 1, "117.35"},    {11735, WholeUp, 1, "108.35"},     {11695, WholeUp, 1, "117.95"},
      {11000, FractionDown, 1, "110.95"}, {11095, FractionUp, 1, "110.00"},  {11003, FractionDown, 1, "109.98"},
      {11093, FractionUp, 1, "110.98"},   {11093, FractionUp, 2, "111.03"},  {11800, WholeUp, 1, "109.00"},
      {11800, WholeDown, 1, "117.00"},    {10800, WholeDown, 1, "117.00"},   {11170, FractionUp, 1, "111.75"},
      {11170, WholeDown, 3, "108.70"},    {11795, FractionUp, 20, "117.95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(two_decimals(c.from) + " x" + std::to_string(c.times));
    radio->set_standby(c.from);
    ASSERT_EQ(radio->lower(), two_decimals(c.from));
    for (int i = 0; i < c.times; ++i) {
      host.clear();
      EXPECT_EQ(radio->click(c.press), 1u);
      EXPECT_TRUE(host.calls.empty()) << "a tuning step calls nothing";
    }
    EXPECT_EQ(radio->lower(), c.text);
  }
}

TEST_P(Radio, SwapSendsTheStandbyAndTheUpperLineFollowsTheSimulator) {
  host.variables[v().token].words[0] = 0x0800;
  radio->update();
  EXPECT_EQ(radio->shown_upper(), "108.00");
  EXPECT_EQ(radio->shown_lower(), v().initial_text);

  host.clear();
  EXPECT_EQ(radio->click(Transfer), 1u);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0], (HostCall{Op::SendKeyEvent, nullptr, v().swap_event, bcd(v().initial_standby)}));

  radio->update();  // the simulator has not acted yet
  EXPECT_EQ(radio->shown_upper(), "108.00");
  EXPECT_EQ(radio->shown_lower(), "108.00");
  radio->apply_key_events();
  radio->update();
  EXPECT_EQ(radio->shown_upper(), v().initial_text);
  EXPECT_EQ(radio->shown_lower(), "108.00");
}

TEST_P(Radio, TwoSwapsWithoutARefresh) {
  host.variables[v().token].words[0] = 0x0800;
  radio->update();
  host.clear();
  radio->click(Transfer);
  radio->click(Transfer);
  EXPECT_EQ(host.key_events(),
            (std::vector<KeyEvent>{{v().swap_event, bcd(v().initial_standby)}, {v().swap_event, 0x0800}}));
  EXPECT_EQ(radio->lower(), "108.00");
  radio->apply_key_events();
  radio->update();
  EXPECT_EQ(radio->shown_upper(), "108.00");
  EXPECT_EQ(radio->shown_lower(), "108.00");
}

// Before the upper line's first refresh the active frequency is 0: the swap makes the standby
// 0.00, which has no code. A swap of a standby without a code sends nothing.
TEST_P(Radio, SwapBeforeTheFirstRefreshAndStandbysWithoutACode) {
  radio->click(Transfer);
  EXPECT_EQ(host.key_events(), (std::vector<KeyEvent>{{v().swap_event, bcd(v().initial_standby)}}));
  double result = -1;
  EXPECT_EQ(radio->lower(&result), "0.00");
  EXPECT_EQ(result, 0.0);

  host.clear();
  radio->click(Transfer);
  EXPECT_TRUE(host.calls.empty()) << "0.00 has no code";
  EXPECT_EQ(radio->lower(), "0.00");

  radio->upper(0xFFFF);  // digits above 9: 266.65, no code either
  radio->click(Transfer);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(radio->lower(), "266.65");
  radio->upper(0x1A00);  // 120.00 has a code, 0x2000
  radio->click(Transfer);
  EXPECT_TRUE(host.calls.empty()) << "266.65 has no code";
  EXPECT_EQ(radio->lower(), "120.00");
  host.clear();
  radio->click(Transfer);
  EXPECT_EQ(host.key_events(), (std::vector<KeyEvent>{{v().swap_event, 0x2000}}));
}

// Off the grid, the fraction steps walk down through zero and the unsigned standby wraps; the
// text still holds at most six characters.
TEST_P(Radio, TextStaysInItsBufferWhateverTheStandby) {
  radio->set_standby(10003);
  for (int i = 0; i < 2001; ++i) radio->click(FractionDown);
  double result = 0;
  EXPECT_EQ(radio->lower(&result), "429496");
  EXPECT_EQ(result, 4294967294u / 100.0);

  radio->standby->text = nullptr;  // before the host has set a buffer: nothing is written
  radio->lower(&result);
  EXPECT_EQ(result, 4294967294u / 100.0);
}

TEST_P(Radio, StandbySurvivesKillAndInstall) {
  radio->click(FractionUp);
  radio->header->kill();
  radio->install();
  EXPECT_EQ(radio->lower(), two_decimals(v().initial_standby + 5));
}

TEST(RadioModules, EachLoadStartsAfreshAndTheTwoKeepTheirOwnState) {
  RecordingHost host;
  {
    LoadedRadio nav1(Nav1, host);
    nav1.install();
    nav1.click(WholeUp);
    EXPECT_EQ(nav1.lower(), "112.70");
    LoadedRadio nav2(Nav2, host);
    nav2.install();
    EXPECT_EQ(nav2.lower(), "114.50");
    nav1.header->kill();
    nav2.header->kill();
  }
  LoadedRadio again(Nav1, host);
  EXPECT_EQ(again.lower(), "111.70");
}

}  // namespace
