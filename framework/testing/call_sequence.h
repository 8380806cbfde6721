// Test support: checks the calls a recording host took against the expected sequence, then
// forgets them, so each routine's calls are checked on their own.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "recording_host.h"

namespace gauge_test {

inline void expect_calls(RecordingHost& host, const std::vector<HostCall>& expected) {
  ASSERT_EQ(host.calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.calls[i], expected[i])
        << "call " << i << ": got " << describe(host.calls[i]) << ", expected " << describe(expected[i]);
  }
  host.clear();
}

}  // namespace gauge_test
