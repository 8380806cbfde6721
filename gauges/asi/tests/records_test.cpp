// What the host relies on in the gauge's records, whatever their numbers: one chain of single
// children, one shared failure list, six writable scale tables on the dial's rim, a lit set that
// is the plain set drawn bright, and a knob of three adjoining areas. The numbers themselves are
// proven by the pictures and traces the gauge draws (picture_test, asi_flight).
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "asi_module.h"

namespace asi_test {
namespace {

using namespace gauge;

using Records = AsiModule;

constexpr Element FirstPlain = KnotsUnits;  // the plain set, each with its lit copy 11 places on
constexpr Element LastPlain = AirspeedNeedle;
constexpr int LitOffset = LitDialFace - DialBackground;

bool has_value(const ElementHeader* e) { return e->kind == KindNeedle || e->kind == KindMovingImage; }

TEST_F(Records, HeaderNamesTheGaugeAndItsSize) {
  EXPECT_EQ(header->version, 0x262u);
  EXPECT_STREQ(header->name, "vq727_asi");
  EXPECT_EQ(header->default_size, 115u);
  EXPECT_EQ(module->linkage().gauges[0], header);
  EXPECT_EQ(module->linkage().gauges[1], nullptr);
}

// The fixture walks the chain through each element's first child; here each has no second.
TEST_F(Records, OneChainOfSingleChildrenSharingOneFailureList) {
  const FailureRecord* shared = element(KnotsUnits)->failures;
  ASSERT_NE(shared, nullptr);
  for (int i = 0; i < ElementCount; ++i) {
    SCOPED_TRACE(i);
    const ElementHeader* e = element(static_cast<Element>(i));
    EXPECT_EQ(e->gauge, header);
    EXPECT_EQ(e->draw_flags & DrawHidden, 0u) << "stored records carry no DrawHidden";
    EXPECT_EQ(e->extra_flags | e->host_area, 0u);
    EXPECT_EQ(e->failures, has_value(e) ? shared : nullptr) << "needles and drums take the one failure list";
    if (i + 1 < ElementCount) {
      EXPECT_EQ(e->children[1], nullptr) << "exactly one child";
    } else {
      EXPECT_EQ(e->children, nullptr) << "the last element has none";
    }
  }
  int n = 0;
  for (; shared[n].failure != 0; ++n) {
    EXPECT_TRUE(shared[n].reaction == ReactionFreeze || shared[n].reaction == ReactionBlank) << n;
  }
  EXPECT_EQ(n, 2) << "the airspeed failures: one freezes, one blanks";
  EXPECT_EQ(shared[n].reaction | shared[n].zero, 0u);
}

// Each lit element is its plain one drawn bright: the same record in every other field.
TEST_F(Records, LitSetIsThePlainSetDrawnBright) {
  EXPECT_EQ(element(DialBackground)->draw_flags & DrawBright, 0u);
  EXPECT_NE(element(LitDialFace)->draw_flags & DrawBright, 0u);
  EXPECT_NE(element(LitDialFace)->bitmap_id, element(DialBackground)->bitmap_id) << "a face of its own";
  for (int i = FirstPlain; i <= LastPlain; ++i) {
    const auto plain = static_cast<Element>(i);
    const auto lit = static_cast<Element>(i + LitOffset);
    SCOPED_TRACE(plain);
    const ElementHeader& p = *element(plain);
    const ElementHeader& l = *element(lit);
    EXPECT_EQ(p.draw_flags & DrawBright, 0u);
    EXPECT_EQ(l.draw_flags, p.draw_flags | DrawBright);
    EXPECT_EQ(l.kind, p.kind);
    EXPECT_EQ(l.bitmap_id, p.bitmap_id);
    EXPECT_EQ(std::memcmp(&l.position, &p.position, sizeof p.position), 0);
    EXPECT_EQ(std::memcmp(&l.pivot, &p.pivot, sizeof p.pivot), 0);
    EXPECT_EQ(l.failures, p.failures);
    if (p.kind == KindNeedle) {
      const auto& pn = as<NeedleElement>(plain);
      const auto& ln = as<NeedleElement>(lit);
      EXPECT_EQ(ln.source.token, pn.source.token);
      EXPECT_EQ(ln.value_routine, pn.value_routine);
      EXPECT_EQ(std::memcmp(&ln.tip, &pn.tip, sizeof pn.tip), 0);
      EXPECT_EQ(ln.turn_limit, pn.turn_limit);
    } else if (p.kind == KindMovingImage) {
      const auto& pd = as<MovingImageElement>(plain);
      const auto& ld = as<MovingImageElement>(lit);
      EXPECT_EQ(ld.y_source.token, pd.y_source.token);
      EXPECT_EQ(ld.y_value_routine, pd.y_value_routine);
      EXPECT_EQ(ld.y_min, pd.y_min);
      EXPECT_EQ(ld.y_max, pd.y_max);
    } else {
      ASSERT_EQ(p.kind, KindIcon);
      EXPECT_EQ(as<IconElement>(lit).image_count, as<IconElement>(plain).image_count);
    }
  }
}

// The host keeps its own figures in a scale table, so each needle has one of its own; all hold
// the same airspeeds, ascending, at points of the dial's rim turning clockwise.
TEST_F(Records, SixSeparateScaleTablesOnTheRim) {
  std::set<const ScalePoint*> tables;
  const ScalePoint* first = as<NeedleElement>(AirspeedNeedle).scale;
  for (Element e : {SpeedBug, MaxSpeedNeedle, AirspeedNeedle, SpeedBugLit, MaxSpeedNeedleLit, AirspeedNeedleLit}) {
    SCOPED_TRACE(e);
    const auto& needle = as<NeedleElement>(e);
    ASSERT_EQ(needle.scale_count, 13);
    EXPECT_NE(needle.value_routine, nullptr);
    tables.insert(needle.scale);
    const PixelPoint centre = needle.header.position;
    double previous_angle = -1;
    const double rim = std::hypot(first[0].point.x - centre.x, first[0].point.y - centre.y);
    const double start_angle = std::atan2(first[0].point.y - centre.y, first[0].point.x - centre.x);
    for (int i = 0; i < needle.scale_count; ++i) {
      const ScalePoint& p = needle.scale[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(p.point.x, first[i].point.x);
      EXPECT_EQ(p.point.y, first[i].point.y);
      EXPECT_EQ(p.value, first[i].value);
      EXPECT_EQ(p.host_area[0] | p.host_area[1], 0u);
      if (i > 0) {
        EXPECT_GT(p.value, needle.scale[i - 1].value);
      }
      const double dx = p.point.x - centre.x;
      const double dy = p.point.y - centre.y;
      EXPECT_NEAR(std::hypot(dx, dy), rim, 5.0) << "on the rim";
      // Clockwise on the screen (y down), from the first point, within one turn.
      const double turn = 2 * std::numbers::pi;
      const double angle = std::fmod(std::atan2(dy, dx) - start_angle + 2 * turn, turn);
      EXPECT_GT(angle, previous_angle);
      previous_angle = angle;
    }
  }
  EXPECT_EQ(tables.size(), 6u) << "each needle has a table of its own";
}

// Drums roll on y alone, from 0, ten digits to a strip; cover and flag are single images,
// shown or hidden.
TEST_F(Records, DrumsMoveOnYAloneIconsAreSingleImages) {
  for (int i = 0; i < ElementCount; ++i) {
    const auto e = static_cast<Element>(i);
    SCOPED_TRACE(e);
    if (element(e)->kind == KindMovingImage) {
      const auto& d = as<MovingImageElement>(e);
      EXPECT_EQ(d.x_source.token, 0u);
      EXPECT_EQ(d.x_value_routine, nullptr);
      EXPECT_EQ(d.x_min, 0.0);
      EXPECT_EQ(d.x_max, 0.0);
      EXPECT_NE(d.y_source.token, 0u);
      EXPECT_NE(d.y_value_routine, nullptr);
      EXPECT_EQ(d.y_min, 0.0);
      EXPECT_TRUE(d.y_max == 9.0 || d.y_max == 10.0) << d.y_max;
    } else if (element(e)->kind == KindIcon) {
      EXPECT_EQ(as<IconElement>(e).source.token, 0u);
      EXPECT_EQ(as<IconElement>(e).image_count, 1);
    }
  }
}

// One group of three areas side by side in a row: down, push, up; the steps repeat when held.
TEST_F(Records, KnobIsThreeAdjoiningAreas) {
  start();
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob[0].entry_kind, MouseGroupStart);
  EXPECT_EQ(knob[4].entry_kind, MouseGroupEnd);
  EXPECT_EQ(knob[5].entry_kind, MouseListEnd);
  const std::int32_t cursors[] = {CursorDecrease, CursorPress, CursorIncrease};
  const std::uint32_t masks[] = {MouseClick | MouseRepeat, MouseClick, MouseClick | MouseRepeat};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const MouseRect& m = knob[1 + i];
    EXPECT_EQ(m.entry_kind, MouseArea);
    EXPECT_EQ(m.cursor, cursors[i]);
    EXPECT_EQ(m.event_mask, masks[i]);
    EXPECT_NE(m.click_routine, nullptr);
    EXPECT_GT(m.area.width, 0);
    EXPECT_EQ(m.zero_a | m.zero_b | m.zero_c, 0u);
    if (i > 0) {
      const MouseRect& left = knob[i];
      EXPECT_EQ(m.area.x, left.area.x + left.area.width) << "adjoining, no gap and no overlap";
      EXPECT_EQ(m.area.y, left.area.y);
      EXPECT_EQ(m.area.height, left.area.height);
    }
  }
}

}  // namespace
}  // namespace asi_test
