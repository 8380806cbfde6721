// The reply limit a user sets in PANELSIM_RUNNER_TIMEOUT: seconds, or one line saying what is
// wrong with it (text that is no number, or a number no clock can wait was taken silently or
// overflowed the deadline).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/module_error.h"
#include "runner/runner_client.h"

namespace panelsim::runner {
namespace {

// Sets the variable for one case and puts it back after.
class TimeoutVariable {
 public:
  explicit TimeoutVariable(const char* value) {
    if (const char* before = std::getenv(Name)) before_ = before, had_ = true;
    if (value != nullptr) {
      setenv(Name, value, 1);
    } else {
      unsetenv(Name);
    }
  }
  ~TimeoutVariable() {
    if (had_) {
      setenv(Name, before_.c_str(), 1);
    } else {
      unsetenv(Name);
    }
  }

 private:
  static constexpr const char* Name = "PANELSIM_RUNNER_TIMEOUT";
  std::string before_;
  bool had_ = false;
};

TEST(RunnerTimeouts, SecondsSetTheReplyLimit) {
  struct Case {
    const char* value;
    long long milliseconds;
  };
  const Case cases[] = {{nullptr, 20000}, {"", 20000}, {"1", 1000}, {"2.5", 2500}, {"0.001", 1}, {"86400", 86400000}};
  for (const Case& c : cases) {
    const TimeoutVariable set(c.value);
    EXPECT_EQ(timeouts_from_environment().reply.count(), c.milliseconds) << (c.value ? c.value : "(unset)");
  }
}

TEST(RunnerTimeouts, AnythingElseIsOneLineNamingTheVariable) {
  for (const char* value : {"abc", "5s", "0", "-1", "0.0001", "86401", "1e309", "nan", "inf", "1e20"}) {
    const TimeoutVariable set(value);
    try {
      timeouts_from_environment();
      ADD_FAILURE() << value << " was taken";
    } catch (const ModuleError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("PANELSIM_RUNNER_TIMEOUT=") + value +
                                           ": not a number of seconds from 0.001 to 86400 (how long a reply of the "
                                           "runner may take, 20 s when unset)");
    }
  }
}

}  // namespace
}  // namespace panelsim::runner
