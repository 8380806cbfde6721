// What the pages are shown, published by the panel's thread after its updates and read by each
// page's own thread under one lock: the picture (the changed tiles of each of the latest few
// frames, each encoded once as the event every page is sent), the layout and state JSON, and
// the log (each publishing's lines one event, formed once). A page's own work is its sending.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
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
  std::string gauge;
  std::string text;
};

class PageNews {
 public:
  // A frame of the tiles within `areas` that differ from the picture last published (when any
  // do; no picture: none), the layout (when given) and the state when they changed, and the
  // log lines; every waiting page is woken. Only the panel's thread publishes.
  void publish(const RgbaImage* picture, const std::vector<PixelRect>& areas, long input,
               std::optional<std::string> layout, std::string state, std::vector<LogLine> log);

  // Server-sent events for a page at `cursor`, waiting up to `wait` for news; "" when none,
  // nothing once closed.
  std::optional<std::string> news(NewsCursor& cursor, std::chrono::milliseconds wait);

  void close();

 private:
  struct KeptFrame {
    long number;
    long input;
    std::string event;  // as every page is sent it
  };
  // The log lines of one publishing, as every page is sent them.
  struct KeptLog {
    long last = 0;  // the number of its last line
    long lines = 0;
    std::string event;
  };
  std::string frames_since(NewsCursor& cursor, std::unique_lock<std::mutex>& lock);
  const std::string& whole_frame(std::unique_lock<std::mutex>& lock);
  void keep_log(KeptLog lines, long published);

  std::shared_ptr<RgbaImage> fresh_picture(const RgbaImage& picture, const std::vector<PixelRect>& tiles) const;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  // The picture as the pages have it. Only the panel's thread changes it, in place under the
  // lock while no page holds it; a page encoding it whole holds it (taken and let go under the
  // lock), and the panel's thread then publishes a changed copy instead.
  std::shared_ptr<RgbaImage> picture_ = std::make_shared<RgbaImage>();
  std::deque<KeptFrame> frames_;  // the latest few
  long frame_number_ = 0;
  std::string whole_event_;  // the latest whole frame encoded for a page, and its number
  long whole_number_ = 0;
  std::string layout_, state_;
  long layout_number_ = 0, state_number_ = 0;
  std::deque<KeptLog> logs_;  // the latest, about KeptLogLines lines in all
  long kept_lines_ = 0;
  long log_number_ = 0;
  bool closed_ = false;
};

}  // namespace panelsim
