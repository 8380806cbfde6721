// The gauge's records as the host reads them: the chain, every element's fields, the scale
// tables, the failure list, the knob's mouse list and the gauge header.
#include <cstring>
#include <set>

#include "asi_module.h"

namespace asi_test {
namespace {

using namespace gauge;

struct ChainRow {
  Element element;
  std::uint32_t kind;
  std::int32_t bitmap_id;
  PixelPoint position;
  std::uint32_t draw_flags;
  bool has_failures;
};

// clang-format off
const ChainRow chain[] = {
    {DialBackground,    KindStaticImage, 4096, {  0,   0}, 1, false},
    {KnotsUnits,        KindMovingImage, 5632, {148, 156}, 2, true},
    {KnotsTens,         KindMovingImage, 5888, {122, 166}, 2, true},
    {KnotsHundreds,     KindMovingImage, 6144, { 96, 166}, 2, true},
    {SpeedBug,          KindNeedle,      5120, {137, 134}, 3, true},
    {MachHundredths,    KindMovingImage, 4352, {138,  63}, 2, true},
    {MachTenths,        KindMovingImage, 4608, {112,  73}, 2, true},
    {MachCover,         KindIcon,        6400, {112,  73}, 2, false},
    {ManualFlag,        KindIcon,        8192, {101,  16}, 2, false},
    {MaxSpeedNeedle,    KindNeedle,      5376, {137, 134}, 2, true},
    {AirspeedNeedle,    KindNeedle,      4864, {137, 134}, 3, true},
    {LitDialFace,       KindStaticImage, 4099, { 11,   8}, 7, false},
    {KnotsUnitsLit,     KindMovingImage, 5632, {148, 156}, 6, true},
    {KnotsTensLit,      KindMovingImage, 5888, {122, 166}, 6, true},
    {KnotsHundredsLit,  KindMovingImage, 6144, { 96, 166}, 6, true},
    {SpeedBugLit,       KindNeedle,      5120, {137, 134}, 7, true},
    {MachHundredthsLit, KindMovingImage, 4352, {138,  63}, 6, true},
    {MachTenthsLit,     KindMovingImage, 4608, {112,  73}, 6, true},
    {MachCoverLit,      KindIcon,        6400, {112,  73}, 6, false},
    {ManualFlagLit,     KindIcon,        8192, {101,  16}, 6, false},
    {MaxSpeedNeedleLit, KindNeedle,      5376, {137, 134}, 6, true},
    {AirspeedNeedleLit, KindNeedle,      4864, {137, 134}, 7, true},
};
// clang-format on

using Records = AsiModule;

TEST_F(Records, HeaderNamesTheGaugeAndItsSize) {
  EXPECT_EQ(header->version, 0x262u);
  EXPECT_STREQ(header->name, "vq727_asi");
  EXPECT_EQ(header->default_size, 115u);
  EXPECT_EQ(module->linkage().gauges[0], header);
  EXPECT_EQ(module->linkage().gauges[1], nullptr);
}

TEST_F(Records, ChainOfTwentyTwoInDrawingOrder) {
  const FailureRecord* shared = element(KnotsUnits)->failures;
  ASSERT_NE(shared, nullptr);
  for (const ChainRow& row : chain) {
    SCOPED_TRACE(row.element);
    const ElementHeader* e = element(row.element);
    EXPECT_EQ(e->kind, row.kind);
    EXPECT_EQ(e->bitmap_id, row.bitmap_id);
    EXPECT_EQ(e->position.x, row.position.x);
    EXPECT_EQ(e->position.y, row.position.y);
    EXPECT_EQ(e->draw_flags, row.draw_flags) << "stored records carry no DrawHidden";
    EXPECT_EQ(e->failures, row.has_failures ? shared : nullptr) << "one failure list for all";
    EXPECT_EQ(e->gauge, header);
    EXPECT_EQ(e->extra_flags, 0u);
    EXPECT_EQ(e->host_area, 0u);
    if (row.element + 1 < ElementCount) {
      ASSERT_NE(e->children, nullptr);
      EXPECT_EQ(e->children[0], element(static_cast<Element>(row.element + 1)));
      EXPECT_EQ(e->children[1], nullptr) << "exactly one child";
    } else {
      EXPECT_EQ(e->children, nullptr) << "the last element has none";
    }
  }
}

TEST_F(Records, FailureListFreezesThenBlanks) {
  const FailureRecord* f = element(AirspeedNeedle)->failures;
  EXPECT_EQ(f[0].failure, 6u);
  EXPECT_EQ(f[0].reaction, 3u);
  EXPECT_EQ(f[1].failure, 3u);
  EXPECT_EQ(f[1].reaction, 1u);
  EXPECT_EQ(f[2].failure, 0u);
  EXPECT_EQ(f[2].reaction, 0u);
  EXPECT_EQ(f[2].zero, 0u);
}

struct NeedleRow {
  Element element;
  PixelPoint pivot;
  std::uint32_t token;
  PixelPoint tip;
  std::int32_t turn_limit;
};

TEST_F(Records, NeedlesTurnAboutTheDialCentre) {
  // clang-format off
  const NeedleRow needles[] = {
      {SpeedBug,          {-100, 10},  0, { 21, 10}, 1},
      {MaxSpeedNeedle,    {   6,  6}, 63, {116,  6}, 6},
      {AirspeedNeedle,    {   6,  6}, 61, {116,  6}, 7},
      {SpeedBugLit,       {-100, 10},  0, { 21, 10}, 1},
      {MaxSpeedNeedleLit, {   6,  6}, 63, {116,  6}, 6},
      {AirspeedNeedleLit, {   6,  6}, 61, {116,  6}, 7},
  };
  // clang-format on
  for (const NeedleRow& row : needles) {
    SCOPED_TRACE(row.element);
    const auto& n = as<NeedleElement>(row.element);
    EXPECT_EQ(n.header.pivot.x, row.pivot.x);
    EXPECT_EQ(n.header.pivot.y, row.pivot.y);
    EXPECT_EQ(n.source.token, row.token);
    EXPECT_EQ(n.tip.x, row.tip.x);
    EXPECT_EQ(n.tip.y, row.tip.y);
    EXPECT_EQ(n.turn_limit, row.turn_limit);
    EXPECT_EQ(n.scale_count, 13);
    EXPECT_NE(n.value_routine, nullptr);
  }
  // The lit copy of each needle shares its routine.
  EXPECT_EQ(as<NeedleElement>(SpeedBug).value_routine, as<NeedleElement>(SpeedBugLit).value_routine);
  EXPECT_EQ(as<NeedleElement>(MaxSpeedNeedle).value_routine, as<NeedleElement>(MaxSpeedNeedleLit).value_routine);
  EXPECT_EQ(as<NeedleElement>(AirspeedNeedle).value_routine, as<NeedleElement>(AirspeedNeedleLit).value_routine);
}

TEST_F(Records, SixSeparateCopiesOfTheAirspeedScale) {
  struct Point {
    int x, y;
    double knots;
  };
  const Point scale[] = {{137, 9, 60},    {200, 28, 80},   {244, 73, 100},  {259, 134, 120}, {243, 193, 140},
                         {201, 239, 160}, {166, 254, 180}, {129, 257, 200}, {43, 216, 250},  {16, 166, 300},
                         {14, 107, 350},  {39, 55, 400},   {84, 21, 450}};
  std::set<const ScalePoint*> tables;
  for (Element e : {SpeedBug, MaxSpeedNeedle, AirspeedNeedle, SpeedBugLit, MaxSpeedNeedleLit, AirspeedNeedleLit}) {
    SCOPED_TRACE(e);
    const ScalePoint* table = as<NeedleElement>(e).scale;
    tables.insert(table);
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(table[i].point.x, scale[i].x);
      EXPECT_EQ(table[i].point.y, scale[i].y);
      EXPECT_EQ(table[i].value, scale[i].knots);
      EXPECT_EQ(table[i].host_area[0] | table[i].host_area[1], 0u);
    }
  }
  EXPECT_EQ(tables.size(), 6u) << "each needle has a table of its own";
}

TEST_F(Records, DrumsRollOrStepOverTheirVariable) {
  struct DrumRow {
    Element element;
    std::uint32_t token;
    double y_max;
  };
  const DrumRow drums[] = {{KnotsUnits, 61, 10},     {KnotsTens, 61, 9},        {KnotsHundreds, 61, 9},
                           {MachHundredths, 64, 10}, {MachTenths, 64, 9},       {KnotsUnitsLit, 61, 10},
                           {KnotsTensLit, 61, 9},    {KnotsHundredsLit, 61, 9}, {MachHundredthsLit, 64, 10},
                           {MachTenthsLit, 64, 9}};
  for (const DrumRow& row : drums) {
    SCOPED_TRACE(row.element);
    const auto& d = as<MovingImageElement>(row.element);
    EXPECT_EQ(d.x_source.token, 0u);
    EXPECT_EQ(d.x_value_routine, nullptr);
    EXPECT_EQ(d.x_min, 0.0);
    EXPECT_EQ(d.x_max, 0.0);
    EXPECT_EQ(d.y_source.token, row.token);
    EXPECT_NE(d.y_value_routine, nullptr);
    EXPECT_EQ(d.y_min, 0.0);
    EXPECT_EQ(d.y_max, row.y_max);
  }
  for (int plain = KnotsUnits; plain <= MachTenths; ++plain) {
    if (plain == SpeedBug) continue;
    EXPECT_EQ(as<MovingImageElement>(static_cast<Element>(plain)).y_value_routine,
              as<MovingImageElement>(static_cast<Element>(plain + 11)).y_value_routine);
  }
}

TEST_F(Records, CoverAndFlagAreSingleImageIcons) {
  for (Element e : {MachCover, ManualFlag, MachCoverLit, ManualFlagLit}) {
    const auto& icon = as<IconElement>(e);
    EXPECT_EQ(icon.source.token, 0u);
    EXPECT_EQ(icon.image_count, 1);
  }
}

TEST_F(Records, KnobMouseList) {
  start();
  ASSERT_NE(knob, nullptr);
  struct Row {
    std::uint32_t kind;
    PixelBox area;
    std::int32_t cursor;
    std::uint32_t events;
    bool routine;
  };
  const std::uint32_t repeat = MouseClick | MouseRepeat;
  const Row rows[] = {{MouseGroupStart, {0, 0, 0, 0}, CursorNone, 0, false},
                      {MouseArea, {0, 220, 20, 50}, CursorDecrease, repeat, true},
                      {MouseArea, {20, 220, 15, 50}, CursorPress, MouseClick, true},
                      {MouseArea, {35, 220, 20, 50}, CursorIncrease, repeat, true},
                      {MouseGroupEnd, {0, 0, 0, 0}, CursorNone, 0, false},
                      {MouseListEnd, {0, 0, 0, 0}, CursorNone, 0, false}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const MouseRect& m = knob[i];
    EXPECT_EQ(m.entry_kind, rows[i].kind);
    EXPECT_EQ(m.area.x, rows[i].area.x);
    EXPECT_EQ(m.area.y, rows[i].area.y);
    EXPECT_EQ(m.area.width, rows[i].area.width);
    EXPECT_EQ(m.area.height, rows[i].area.height);
    EXPECT_EQ(m.cursor, rows[i].cursor);
    EXPECT_EQ(m.event_mask, rows[i].events);
    EXPECT_EQ(m.click_routine != nullptr, rows[i].routine);
    EXPECT_EQ(m.zero_a | m.zero_b | m.zero_c, 0u);
  }
}

}  // namespace
}  // namespace asi_test
