// Record sizes as the host reads them. In the 32-bit build every offset is also checked at
// compile time (record_layout.h); natively the field order must hold.
#include <gtest/gtest.h>

#include <cstddef>

#include "host_services.h"
#include "records.h"

namespace {

using namespace gauge;

TEST(RecordLayout, SizesOfTheHostInterface) {
#if GAUGE_LAYOUT_32
  const struct {
    const char* record;
    size_t size;
    size_t expected;
  } sizes[] = {
      {"ScalePoint", sizeof(ScalePoint), 24},
      {"ScalePoint[13]", sizeof(ScalePoint[13]), 312},
      {"FailureRecord", sizeof(FailureRecord), 12},
      {"ModuleVariable", sizeof(ModuleVariable), 28},
      {"ElementHeader", sizeof(ElementHeader), 60},
      {"StaticImageElement", sizeof(StaticImageElement), 80},
      {"NeedleElement", sizeof(NeedleElement), 224},
      {"StringElement", sizeof(StringElement), 312},
      {"IconElement", sizeof(IconElement), 136},
      {"MovingImageElement", sizeof(MovingImageElement), 248},
      {"MouseRect", sizeof(MouseRect), 44},
      {"GaugeHeader", sizeof(GaugeHeader), 88},
      {"Linkage", sizeof(Linkage), 32},
      {"ImportTable", sizeof(ImportTable), 16},
      {"HostServices", sizeof(HostServices), 0xa4},
  };
  for (const auto& s : sizes) EXPECT_EQ(s.size, s.expected) << s.record;
#else
  GTEST_SKIP() << "32-bit layout; this build has natural pointer widths";
#endif
}

TEST(RecordLayout, FieldOrderHoldsOnEveryTarget) {
  EXPECT_LT(offsetof(NeedleElement, source), offsetof(NeedleElement, value_routine));
  EXPECT_LT(offsetof(NeedleElement, tip), offsetof(NeedleElement, scale));
  EXPECT_LT(offsetof(MovingImageElement, x_source), offsetof(MovingImageElement, y_source));
  EXPECT_LT(offsetof(StringElement, text_routine), offsetof(StringElement, font_name));
  EXPECT_LT(offsetof(HostServices, query_gauge), offsetof(HostServices, lookup_variable));
  EXPECT_EQ(offsetof(ElementHeader, kind), 0u);
  EXPECT_EQ(sizeof(HostServices) / sizeof(void*), 41u);
  EXPECT_EQ(offsetof(HostServices, query_gauge) / sizeof(void*), 0x60u / 4);
  EXPECT_EQ(offsetof(HostServices, lookup_variable) / sizeof(void*), 0xa0u / 4);
}

}  // namespace
