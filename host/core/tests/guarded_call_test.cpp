#include "core/guarded_call.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace {

using namespace panelsim;

volatile std::uintptr_t nowhere = 16;  // no page there; read at run time, so the write is kept
void write_nowhere() { *reinterpret_cast<volatile int*>(nowhere) = 1; }

TEST(GuardedCall, AFaultComesBackAsItsKind) {
  const auto fault = guarded([] { write_nowhere(); });
  ASSERT_TRUE(fault.has_value());
  EXPECT_STREQ(fault->what, "access violation");
  EXPECT_FALSE(guarded([] {}).has_value());
}

// A host routine the module called may throw through a guard: the guard ends with it, and a
// fault after that lands in the guard still open, not in the one the exception left.
TEST(GuardedCall, AnExceptionEndsItsGuard) {
  bool caught = false;
  const auto fault = guarded([&] {
    try {
      guarded([] { throw std::runtime_error("from the host"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
    write_nowhere();
  });
  EXPECT_TRUE(caught);
  ASSERT_TRUE(fault.has_value());
  EXPECT_STREQ(fault->what, "access violation");
}

}  // namespace
