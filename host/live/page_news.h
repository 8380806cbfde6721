// What the pages are shown, published by the panel's thread after its updates and read by each
// page's own thread under one lock: the picture (the changed rectangle of each of the latest
// few frames), the layout and state JSON, and the log.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "draw/rgba_image.h"
#include "live/frame_delta.h"

namespace panelsim {

// What a page has already received; `PageNews::news` brings it up to date.
struct NewsCursor {
  long frame = 0;
  long layout = 0;
  long state = 0;
  long log = 0;
};

struct LogLine {
  long number = 0;  // given as it is published
  std::string gauge;
  std::string text;
};

class PageNews {
 public:
  // The picture last published, shown on when a new one cannot be drawn.
  RgbaImage picture() const;

  // A frame of what changed since the last picture (when anything did), the layout and state
  // when they changed, and the log lines; every waiting page is woken.
  void publish(RgbaImage picture, long input, std::string layout, std::string state, std::vector<LogLine> log);

  // Server-sent events for a page at `cursor`, waiting up to `wait` for news; "" when none,
  // nothing once closed.
  std::optional<std::string> news(NewsCursor& cursor, std::chrono::milliseconds wait);

  void close();

 private:
  std::string frames_since(NewsCursor& cursor, std::unique_lock<std::mutex>& lock);
  std::string log_since(const NewsCursor& cursor) const;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  RgbaImage picture_;
  std::deque<FrameDelta> frames_;  // the latest few
  long frame_number_ = 0;
  std::string layout_, state_;
  long layout_number_ = 0, state_number_ = 0;
  std::deque<LogLine> log_;
  long log_number_ = 0;
  bool closed_ = false;
};

}  // namespace panelsim
