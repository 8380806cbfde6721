// Which elements an update shows: the set by "Light", the M flag by the bug's mode, the Mach
// cover by Mach 0.4. Every case starts from the opposite picture, so nothing is left over.
#include <limits>
#include <set>

#include "asi_module.h"

namespace asi_test {
namespace {

enum class Light { Absent, Off, On };

struct View {
  Light light;
  bool manual;
  double mach_x;  // host variable 64
};

const std::set<Element> PlainDrumsAndNeedles = {KnotsUnits,     KnotsTens,  KnotsHundreds,  SpeedBug,
                                                MachHundredths, MachTenths, MaxSpeedNeedle, AirspeedNeedle};
const std::set<Element> LitDrumsAndNeedles = {LitDialFace,      KnotsUnitsLit,     KnotsTensLit,
                                              KnotsHundredsLit, SpeedBugLit,       MachHundredthsLit,
                                              MachTenthsLit,    MaxSpeedNeedleLit, AirspeedNeedleLit};

// What the table of the lighting sets says is drawn.
std::set<Element> expected_shown(const View& v) {
  const bool lit = v.light != Light::Off;
  std::set<Element> shown = lit ? LitDrumsAndNeedles : PlainDrumsAndNeedles;
  shown.insert(DialBackground);
  if (v.manual) shown.insert(lit ? ManualFlagLit : ManualFlag);
  if (v.mach_x / 20480.0 < 0.4) shown.insert(lit ? MachCoverLit : MachCover);
  return shown;
}

class Lighting : public AsiModule {
 protected:
  void show(const View& v) {
    host.named_variables.clear();
    if (v.light != Light::Absent) host.named_variables["Light"] = v.light == Light::On ? 1 : 0;
    start();
    if ((speed_bug_manual = v.manual)) {
      click(0);
    } else {
      click(1);
    }
    host.set_real(Mach, v.mach_x);
    update();
  }
  std::set<Element> shown() const {
    std::set<Element> s;
    for (int e = 0; e < ElementCount; ++e) {
      if (!hidden(static_cast<Element>(e))) s.insert(static_cast<Element>(e));
    }
    return s;
  }
  bool speed_bug_manual = false;
};

TEST_F(Lighting, VisibilityTable) {
  std::vector<View> views;
  for (Light light : {Light::Absent, Light::Off, Light::On}) {
    for (bool manual : {false, true}) {
      for (double mach : {8191.0, 8192.0, 0.3 * 20480, 0.0, 20480.0}) views.push_back({light, manual, mach});
    }
  }
  for (const View& v : views) {
    SCOPED_TRACE(testing::Message() << "light " << static_cast<int>(v.light) << ", manual " << v.manual << ", Mach x "
                                    << v.mach_x);
    // First the opposite picture, then this one.
    show({v.light == Light::Off ? Light::On : Light::Off, !v.manual, v.mach_x < 8192 ? 16384.0 : 0.0});
    show(v);
    EXPECT_EQ(shown(), expected_shown(v));
  }
}

TEST_F(Lighting, LightsOffAutomaticMachPointThree) {
  show({Light::Off, false, 0.3 * 20480});
  std::set<Element> expected = PlainDrumsAndNeedles;
  expected.insert({DialBackground, MachCover});
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(shown().size(), 10u);
}

TEST_F(Lighting, LightSwitchedOnShowsTheLitSetAtTheNextUpdate) {
  show({Light::Off, true, 0.0});
  host.named_variables["Light"] = 1;  // the bound storage changes; no rebinding
  update();
  EXPECT_EQ(shown(), expected_shown({Light::On, true, 0.0}));
}

// "Light" is bound once: a gauge initialized while it was missing stays lit until initialized again.
TEST_F(Lighting, MissingLightIsBoundOnlyAtInitialize) {
  show({Light::Absent, false, 16384.0});
  host.named_variables["Light"] = 0;
  update();
  EXPECT_EQ(shown(), expected_shown({Light::On, false, 16384.0}));
  header->initialize();
  update();
  EXPECT_EQ(shown(), expected_shown({Light::Off, false, 16384.0}));
}

TEST_F(Lighting, NaNMachHidesBothCovers) {
  show({Light::Off, false, std::numeric_limits<double>::quiet_NaN()});
  EXPECT_TRUE(hidden(MachCover));
  EXPECT_TRUE(hidden(MachCoverLit));
}

}  // namespace
}  // namespace asi_test
