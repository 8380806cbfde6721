#include "live/page_news.h"

#include <nlohmann/json.hpp>

namespace panelsim {
namespace {

using nlohmann::json;

constexpr std::size_t KeptFrames = 8;  // a page further behind gets a whole frame
constexpr std::size_t KeptLogLines = 400;
constexpr std::size_t LogLinesPerEvent = 300;

std::string event(const char* name, const std::string& data) {
  return std::string("event: ") + name + "\ndata: " + data + "\n\n";
}

// The lines as one event, of at most LogLinesPerEvent (the last): all a page shows of them.
std::string log_event(std::vector<LogLine>& log, long& count) {
  json lines = json::array();
  const std::size_t first = log.size() > LogLinesPerEvent ? log.size() - LogLinesPerEvent : 0;
  for (std::size_t i = first; i < log.size(); ++i) {
    lines.push_back({{"gauge", std::move(log[i].gauge)}, {"text", std::move(log[i].text)}});
  }
  count = static_cast<long>(log.size() - first);
  return event("log", lines.dump());
}

}  // namespace

void PageNews::publish(const RgbaImage* picture, const std::vector<PixelRect>& areas, long input,
                       std::optional<std::string> layout, std::string state, std::vector<LogLine> log) {
  // Only this thread changes the picture, so it reads it without the lock; the frame is
  // encoded once, here, outside the lock, and pages read on meanwhile.
  const std::vector<PixelRect> tiles =
      picture != nullptr ? changed_tiles(*picture_, *picture, areas) : std::vector<PixelRect>{};
  std::optional<KeptLog> lines;
  if (!log.empty()) {
    lines.emplace();
    lines->event = log_event(log, lines->lines);
  }
  std::optional<KeptFrame> frame;
  if (!tiles.empty()) {
    FrameDelta delta = encode_tiles(*picture, tiles);
    delta.number = frame_number_ + 1;
    delta.input = input;
    frame = KeptFrame{delta.number, input, frame_event(delta)};
  }
  {
    std::unique_lock lock(mutex_);
    if (frame) {
      if (picture_.use_count() > 1 || picture_->width != picture->width || picture_->height != picture->height) {
        // A whole picture is copied off the lock: the pages go on reading meanwhile.
        lock.unlock();
        std::shared_ptr<RgbaImage> fresh = fresh_picture(*picture, tiles);
        lock.lock();
        picture_ = std::move(fresh);
      } else {
        copy_tiles(*picture, tiles, *picture_);
      }
      frame_number_ = frame->number;
      frames_.push_back(std::move(*frame));
      if (frames_.size() > KeptFrames) frames_.pop_front();
    }
    if (layout && *layout != layout_) {
      layout_ = std::move(*layout);
      ++layout_number_;
    }
    if (state != state_) {
      state_ = std::move(state);
      ++state_number_;
    }
    if (lines) keep_log(std::move(*lines), static_cast<long>(log.size()));
  }
  cv_.notify_all();
}

// The kept events hold about KeptLogLines lines, for pages that join or fall behind.
void PageNews::keep_log(KeptLog lines, long published) {
  log_number_ += published;
  lines.last = log_number_;
  kept_lines_ += lines.lines;
  logs_.push_back(std::move(lines));
  while (kept_lines_ - logs_.front().lines >= static_cast<long>(KeptLogLines)) {
    kept_lines_ -= logs_.front().lines;
    logs_.pop_front();
  }
}

// The picture as the pages have it with `tiles` of `picture` on it, as a picture of its own.
std::shared_ptr<RgbaImage> PageNews::fresh_picture(const RgbaImage& picture,
                                                   const std::vector<PixelRect>& tiles) const {
  if (picture_->width != picture.width || picture_->height != picture.height) {
    return std::make_shared<RgbaImage>(picture);
  }
  auto fresh = std::make_shared<RgbaImage>(*picture_);
  copy_tiles(picture, tiles, *fresh);
  return fresh;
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
    for (const KeptLog& l : logs_) {
      if (l.last > cursor.log) out += l.event;
    }
    cursor.log = log_number_;
  }
  return out;
}

// The frames a page lacks: those kept after its own, or one whole frame when it is further behind.
std::string PageNews::frames_since(NewsCursor& cursor, std::unique_lock<std::mutex>& lock) {
  const bool behind = frames_.empty() || cursor.frame == 0 || cursor.frame < frames_.front().number - 1;
  std::string out;
  if (behind) {
    out = whole_frame(lock);
    cursor.frame = whole_number_;
    return out;
  }
  for (const KeptFrame& f : frames_) {
    if (f.number <= cursor.frame) continue;
    out += f.event;
    cursor.frame = f.number;
  }
  return out;
}

// The picture as one whole frame, encoded once for every page that needs one of it, on the
// first such page's own thread and off the lock: the page holds the picture as it was, which
// the panel's thread does not change while it is held.
const std::string& PageNews::whole_frame(std::unique_lock<std::mutex>& lock) {
  if (whole_number_ != frame_number_) {
    std::shared_ptr<const RgbaImage> picture = picture_;
    const long number = frame_number_;
    const long input = frames_.empty() ? 0 : frames_.back().input;
    lock.unlock();
    std::string event;
    try {
      FrameDelta delta = encode_tiles(*picture, {whole(*picture)});
      delta.number = number;
      delta.input = input;
      event = frame_event(delta);
    } catch (...) {
      lock.lock();
      picture.reset();
      throw;
    }
    lock.lock();
    picture.reset();  // under the lock, where the panel's thread counts who holds it
    if (number > whole_number_) {
      whole_number_ = number;
      whole_event_ = std::move(event);
    }
  }
  return whole_event_;
}

}  // namespace panelsim
