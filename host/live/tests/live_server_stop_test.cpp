// The server stops whenever it is asked, also at once after it starts, before its serving
// thread has begun listening (a Ctrl-C just after the address is printed).
#include <gtest/gtest.h>

#include "live/live_server.h"
#include "live/live_session.h"

namespace panelsim {
namespace {

TEST(LiveServer, StopsAtOnceAfterItStarts) {
  LiveOptions options;
  options.gauges = {{"nav1", RADIO_MODULE, 0, 0}};
  LiveSession session(std::move(options));
  for (int round = 0; round < 10; ++round) {
    LiveServer server(session, "127.0.0.1");
    ASSERT_TRUE(server.bind(0));
    server.start();
    server.stop();  // hangs if the stop is lost
  }
}

TEST(LiveServer, StopsWithoutEverServingAndWhenDestroyedServing) {
  LiveOptions options;
  options.gauges = {{"nav1", RADIO_MODULE, 0, 0}};
  LiveSession session(std::move(options));
  {
    LiveServer never(session, "127.0.0.1");
    ASSERT_TRUE(never.bind(0));
    never.stop();
  }
  LiveServer serving(session, "127.0.0.1");
  ASSERT_TRUE(serving.bind(0));
  serving.start();
}

}  // namespace
}  // namespace panelsim
