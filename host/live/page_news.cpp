#include "live/page_news.h"

#include <nlohmann/json.hpp>

#include "draw/base64.h"

namespace panelsim {
namespace {

using nlohmann::json;

constexpr std::size_t KeptFrames = 8;  // a page further behind gets a whole frame
constexpr std::size_t KeptLogLines = 400;
constexpr std::size_t LogLinesPerEvent = 300;

std::string event(const char* name, const std::string& data) {
  return std::string("event: ") + name + "\ndata: " + data + "\n\n";
}

std::string frame_event(long number, long input, const PixelRect& rect, const std::string& png) {
  const json j = {{"number", number},    {"input", input},        {"x", rect.x}, {"y", rect.y},
                  {"width", rect.width}, {"height", rect.height}, {"png", png}};
  return event("frame", j.dump());
}

}  // namespace

RgbaImage PageNews::picture() const {
  std::lock_guard lock(mutex_);
  return picture_;
}

void PageNews::publish(RgbaImage picture, long input, std::string layout, std::string state, std::vector<LogLine> log) {
  std::optional<FrameDelta> frame;
  {
    std::lock_guard lock(mutex_);
    if (auto rect = changed_rect(picture_, picture)) frame = FrameDelta{0, input, *rect, {}};
  }
  if (frame) frame->png = base64(encode_rect(picture, frame->rect));  // outside the lock: pages read on
  {
    std::lock_guard lock(mutex_);
    if (frame) {
      frame->number = ++frame_number_;
      frames_.push_back(std::move(*frame));
      if (frames_.size() > KeptFrames) frames_.pop_front();
      picture_ = std::move(picture);
    }
    if (layout != layout_) {
      layout_ = std::move(layout);
      ++layout_number_;
    }
    if (state != state_) {
      state_ = std::move(state);
      ++state_number_;
    }
    for (LogLine& line : log) {
      line.number = ++log_number_;
      log_.push_back(std::move(line));
      if (log_.size() > KeptLogLines) log_.pop_front();
    }
  }
  cv_.notify_all();
}

void PageNews::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

std::optional<std::string> PageNews::news(NewsCursor& cursor, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, wait, [&] {
    return closed_ || cursor.frame != frame_number_ || cursor.layout != layout_number_ ||
           cursor.state != state_number_ || cursor.log != log_number_;
  });
  if (closed_) return std::nullopt;
  std::string out;
  if (cursor.layout != layout_number_) {
    out += event("layout", layout_);
    cursor.layout = layout_number_;
  }
  if (cursor.frame != frame_number_) out += frames_since(cursor, lock);
  if (cursor.state != state_number_) {
    out += event("state", state_);
    cursor.state = state_number_;
  }
  if (cursor.log != log_number_) {
    out += event("log", log_since(cursor));
    cursor.log = log_number_;
  }
  return out;
}

// The frames a page lacks: those kept after its own, or one whole frame when it is further behind.
std::string PageNews::frames_since(NewsCursor& cursor, std::unique_lock<std::mutex>& lock) {
  const bool behind = frames_.empty() || cursor.frame == 0 || cursor.frame < frames_.front().number - 1;
  if (!behind) {
    std::string out;
    for (const FrameDelta& f : frames_) {
      if (f.number <= cursor.frame) continue;
      out += frame_event(f.number, f.input, f.rect, f.png);
      cursor.frame = f.number;
    }
    return out;
  }
  // A whole frame; encoded here, on the page's own thread.
  const RgbaImage picture = picture_;
  const long number = frame_number_;
  const long input = frames_.empty() ? 0 : frames_.back().input;
  lock.unlock();
  const PixelRect whole{0, 0, picture.width, picture.height};
  std::string out = frame_event(number, input, whole, base64(encode_rect(picture, whole)));
  lock.lock();
  cursor.frame = number;
  return out;
}

std::string PageNews::log_since(const NewsCursor& cursor) const {
  json lines = json::array();
  for (const LogLine& line : log_) {
    if (line.number > cursor.log && line.number > log_number_ - static_cast<long>(LogLinesPerEvent)) {
      lines.push_back({{"gauge", line.gauge}, {"text", line.text}});
    }
  }
  return lines.dump();
}

}  // namespace panelsim
