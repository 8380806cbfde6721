#include "draw/frame_writer.h"

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

#include "core/output_file.h"

namespace panelsim {
namespace {

// A frame costs the threads about 16 times what the run spends between two stills: past this
// many the run cannot take stills fast enough to keep them busy.
constexpr int MostFrameThreads = 16;
constexpr int StillsPerThread = 2;  // waiting in the queue: enough to keep every thread busy
constexpr int FilesPerThread = 4;   // encoded and waiting for an earlier frame: room for one slow frame

// A core is left to the run's own thread, which takes the stills; with two cores or fewer the
// frames take them all, as the run then mostly waits for room in the queue.
int frame_threads(long frames) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return WorkQueue::threads_for(frames, std::min(MostFrameThreads, std::max(2, cores - 1)));
}

// A frame's file is new in the replay's folder: made in one go, without the temporary name and
// rename that replacing a file takes. One already there is replaced whole, as any output is.
void write_frame_file(const std::string& path, const std::vector<std::uint8_t>& png) {
  try {
    if (write_new_file(path, {reinterpret_cast<const char*>(png.data()), png.size()})) return;
  } catch (const std::runtime_error& e) {
    throw PngError(e.what());
  }
  write_png_file(path, png);
}

}  // namespace

FrameWriter::FrameWriter(std::string dir, std::string sheet_path, long frames, std::unique_ptr<PanelPainter> painter)
    : dir_(std::move(dir)),
      sheet_path_(std::move(sheet_path)),
      frames_(frames),
      painter_(std::move(painter)),
      queue_(frame_threads(frames), StillsPerThread * frame_threads(frames)) {
  workers_.resize(static_cast<std::size_t>(queue_.threads()));
  waiting_.resize(static_cast<std::size_t>(FilesPerThread * queue_.threads()));
}

FrameWriter::~FrameWriter() = default;

int FrameWriter::sheet_cell(long index, long frames) {
  if (index < 0 || index >= frames) return -1;
  if (frames <= MaxSheetCells) return static_cast<int>(index);
  const long cell = index * MaxSheetCells / frames;
  return index == 0 || cell != (index - 1) * MaxSheetCells / frames ? static_cast<int>(cell) : -1;
}

void FrameWriter::operator()(Panel& panel, const std::string& label) {
  std::string number = std::to_string(seen_ + 1);
  const std::size_t digits = std::max<std::size_t>(4, std::to_string(frames_).size());
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  PanelStill still = camera_.take(panel);
  const bool repeat = last_ && still.draws_as(last_->still);
  auto frame = std::make_shared<const Frame>(Frame{
      seen_, sheet_cell(seen_, frames_), label, dir_ + "/" + number + "_" + label + ".png", std::move(still), repeat});
  ++seen_;
  last_ = frame;
  queue_.submit([this, frame](int worker) { draw_and_write(worker, frame); });
}

void FrameWriter::draw_and_write(int worker, const std::shared_ptr<const Frame>& frame) {
  try {
    Worker& kept = workers_[static_cast<std::size_t>(worker)];
    // A repeat is drawn only for the sheet, which its file does not need.
    if (!frame->repeat || frame->cell >= 0) draw(kept, *frame);
    Png png;
    if (!frame->repeat) {
      try {
        png = std::make_shared<const std::vector<std::uint8_t>>(encode_png(kept.painter->picture()));
      } catch (const PngError& e) {
        throw PngError(frame->path + ": " + e.what());
      }
    }
    if (frame->index == 0 && frame->cell >= 0) make_sheet(kept.painter->picture());
    if (frame->cell >= 0) add_to_sheet(*frame, kept);
    hand_over(frame, std::move(png));
  } catch (...) {
    fail();
    throw;
  }
}

void FrameWriter::fail() {
  {
    const std::lock_guard lock(mutex_);
    failed_ = true;
  }
  changed_.notify_all();
}

void FrameWriter::draw(Worker& worker, const Frame& frame) {
  if (!worker.painter) worker.painter = std::make_unique<PanelPainter>(*painter_);
  worker.painter->draw_changes(frame.still.views());
}

// The sheet's cells take the first frame's shape; the frames after it wait for the sheet.
void FrameWriter::make_sheet(const RgbaImage& picture) {
  {
    const std::lock_guard lock(mutex_);
    const int cells = static_cast<int>(std::min(frames_, MaxSheetCells));
    sheet_ = std::make_unique<ContactSheet>(cells, static_cast<double>(picture.height) / std::max(1, picture.width));
    std::vector<int> first_rows;
    for (int row = 0; row < sheet_->rows(); ++row) {
      first_rows.push_back(sheet_->pixel_rows(row).first);
      sheet_row_parts_.push_back(2 * std::min(sheet_->columns(), cells - row * sheet_->columns()));
    }
    sheet_png_ = std::make_unique<BandedPng>(sheet_->width(), sheet_->height(), std::move(first_rows), sheet_path_);
  }
  changed_.notify_all();
}

// Shrinks the worker's picture into the frame's cell, working again only what lies over the
// pixels that changed since its last thumbnail; the sheet's row is encoded once its last cell
// and label are in.
void FrameWriter::add_to_sheet(const Frame& frame, Worker& worker) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sheet_ || failed_; });
    if (failed_) return;
  }
  const RgbaImage& picture = worker.painter->picture();
  if (picture.width > 0 && picture.height > 0) {
    const auto [width, height] = sheet_->thumbnail_size(picture.width, picture.height);
    sheet_->place_thumbnail(frame.cell, worker.thumbnail.update(picture, width, height));
  }
  std::vector<int> rows_done;
  {
    const std::lock_guard lock(mutex_);
    sheet_cell_done(frame.cell, rows_done);
  }
  for (const int row : rows_done) encode_sheet_row(row);
}

// Under mutex_: one of the cell's two parts is in.
void FrameWriter::sheet_cell_done(int cell, std::vector<int>& rows_done) {
  const int row = cell / sheet_->columns();
  if (--sheet_row_parts_[static_cast<std::size_t>(row)] == 0) rows_done.push_back(row);
}

// Leaves the frame's file to be written in its turn; writes it, and every frame after it that
// is waiting, when it is the next. A frame far ahead of the one written next waits for room,
// which the frame next in turn never does, so memory stays bounded.
void FrameWriter::hand_over(const std::shared_ptr<const Frame>& frame, Png png) {
  std::unique_lock lock(mutex_);
  const auto slots = static_cast<long>(waiting_.size());
  changed_.wait(lock, [&] { return frame->index < next_to_write_ + slots || failed_; });
  if (failed_) return;
  waiting_[static_cast<std::size_t>(frame->index % slots)] = {frame, std::move(png)};
  if (!writing_) write_in_turn(lock);
}

// The files, then the sheet's labels, in the frames' order, off the lock; a repeat takes the
// bytes of the frame before it. Rows of the sheet that the labels complete are encoded once
// the writing is done.
void FrameWriter::write_in_turn(std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  std::vector<int> rows_done;
  const auto slots = static_cast<long>(waiting_.size());
  for (;;) {
    Encoded& next = waiting_[static_cast<std::size_t>(next_to_write_ % slots)];
    if (failed_ || !next.frame || next.frame->index != next_to_write_) break;
    const Encoded encoded = std::exchange(next, {});
    if (encoded.png) last_png_ = encoded.png;
    const Png png = last_png_;
    lock.unlock();
    write_frame_file(encoded.frame->path, *png);
    if (encoded.frame->cell >= 0) sheet_->label(encoded.frame->cell, encoded.frame->label);
    lock.lock();
    if (encoded.frame->cell >= 0) sheet_cell_done(encoded.frame->cell, rows_done);
    ++next_to_write_;
    changed_.notify_all();
  }
  writing_ = false;
  lock.unlock();
  for (const int row : rows_done) encode_sheet_row(row);
}

// An opaque sheet's row is not needed once encoded; a translucent sheet is encoded whole.
void FrameWriter::encode_sheet_row(int row) {
  sheet_png_->encode(static_cast<std::size_t>(row), sheet_->row_pixels(row));
  if (sheet_->opaque()) sheet_->let_go(row);
}

void FrameWriter::finish() {
  queue_.finish();
  if (!sheet_) return;
  for (int row = 0; row < sheet_->rows(); ++row) {
    if (!sheet_png_->done(static_cast<std::size_t>(row))) encode_sheet_row(row);  // cells no frame came to
  }
  if (sheet_png_->translucent()) {
    write_png(sheet_path_, sheet_->image());
  } else {
    sheet_png_->finish();
  }
}

}  // namespace panelsim
