// Record layouts as the host reads them. The 32-bit sizes and offsets are static_asserts in
// record_layout.h (and host_services.h), which this file, through records.h, and every 32-bit
// module compile: a wrong layout does not build, so that check needs no test here. What is
// left to run is what holds on every target: the field order and the service slots.
#include <gtest/gtest.h>

#include <cstddef>

#include "host_services.h"
#include "records.h"

namespace {

using namespace gauge;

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
