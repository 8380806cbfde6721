#include "draw/frame_writer.h"

#include <algorithm>
#include <string>

#include "core/output_file.h"

namespace panelsim {
namespace {

constexpr int MostFrameThreads = 8;  // past this the run cannot take stills fast enough to keep them busy
constexpr int StillsPerThread = 2;   // waiting in the queue: enough to keep every thread busy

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

FrameWriter::FrameWriter(std::string dir, long frames, std::unique_ptr<PanelPainter> painter)
    : dir_(std::move(dir)),
      frames_(frames),
      painter_(std::move(painter)),
      queue_(WorkQueue::threads_for(frames, MostFrameThreads),
             StillsPerThread * WorkQueue::threads_for(frames, MostFrameThreads)) {
  workers_.resize(static_cast<std::size_t>(queue_.threads()));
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
  queue_.submit([this, frame](int worker) { draw_and_write(worker, *frame); });
}

void FrameWriter::draw_and_write(int worker, const Frame& frame) {
  try {
    Worker& kept = workers_[static_cast<std::size_t>(worker)];
    // A repeat is drawn only for the sheet, which its file does not need.
    const bool drawn = !frame.repeat || frame.cell >= 0;
    if (drawn) draw(kept, frame);
    Png png;
    if (!frame.repeat) {
      try {
        png = std::make_shared<const std::vector<std::uint8_t>>(encode_png(kept.painter->picture()));
      } catch (const PngError& e) {
        throw PngError(frame.path + ": " + e.what());
      }
    }
    if (write_in_turn(frame, png, drawn ? &kept.painter->picture() : nullptr) && frame.cell >= 0) {
      add_to_sheet(frame, kept);
    }
  } catch (...) {
    {
      const std::lock_guard lock(turn_mutex_);
      failed_ = true;
    }
    turn_.notify_all();
    throw;
  }
}

void FrameWriter::draw(Worker& worker, const Frame& frame) {
  if (!worker.painter) worker.painter = std::make_unique<PanelPainter>(*painter_);
  worker.painter->draw_changes(frame.still.views());
}

// The file, then the sheet's label, in the frames' order; the first frame on the sheet makes
// it, from its picture's shape. A repeat takes the bytes of the frame before it. False once a
// frame has failed.
bool FrameWriter::write_in_turn(const Frame& frame, Png& png, const RgbaImage* picture) {
  {
    std::unique_lock lock(turn_mutex_);
    turn_.wait(lock, [&] { return next_to_write_ == frame.index || failed_; });
    if (failed_) return false;
    if (frame.repeat) {
      png = last_png_;
    } else {
      last_png_ = png;
    }
    write_frame_file(frame.path, *png);
    if (frame.cell >= 0) {
      if (!sheet_) {
        sheet_ = std::make_unique<ContactSheet>(static_cast<int>(std::min(frames_, MaxSheetCells)),
                                                static_cast<double>(picture->height) / std::max(1, picture->width));
        std::vector<int> first_rows;
        for (int row = 0; row < sheet_->rows(); ++row) {
          first_rows.push_back(sheet_->pixel_rows(row).first);
          const int cells = static_cast<int>(std::min(frames_, MaxSheetCells));
          cells_to_place_.push_back(std::min(sheet_->columns(), cells - row * sheet_->columns()));
        }
        sheet_png_ = std::make_unique<BandedPng>(sheet_->width(), sheet_->height(), std::move(first_rows));
      }
      sheet_->label(frame.cell, frame.label);
    }
    ++next_to_write_;
  }
  turn_.notify_all();
  return true;
}

// Shrinks the worker's picture into the frame's cell, working again only what lies over the
// pixels that changed since its last thumbnail; the sheet's row is encoded once its last cell
// is in.
void FrameWriter::add_to_sheet(const Frame& frame, Worker& worker) {
  {
    const std::lock_guard lock(turn_mutex_);
    if (failed_) return;
  }
  const RgbaImage& picture = worker.painter->picture();
  if (picture.width > 0 && picture.height > 0) {
    const auto [width, height] = sheet_->thumbnail_size(picture.width, picture.height);
    sheet_->place_thumbnail(frame.cell, worker.thumbnail.update(picture, width, height));
  }
  const int row = frame.cell / sheet_->columns();
  bool row_done = false;
  {
    const std::lock_guard lock(sheet_mutex_);
    row_done = --cells_to_place_[static_cast<std::size_t>(row)] == 0;
  }
  if (row_done) encode_sheet_row(row);
}

// An opaque sheet's row is not needed once encoded; a translucent sheet is encoded whole.
void FrameWriter::encode_sheet_row(int row) {
  sheet_png_->encode(static_cast<std::size_t>(row), sheet_->row_pixels(row));
  if (sheet_->opaque()) sheet_->let_go(row);
}

void FrameWriter::finish(const std::string& sheet_path) {
  queue_.finish();
  if (!sheet_) return;
  std::vector<std::uint8_t> png;
  try {
    for (int row = 0; row < sheet_->rows(); ++row) {
      if (!sheet_png_->done(static_cast<std::size_t>(row))) encode_sheet_row(row);  // cells no frame came to
    }
    png = sheet_png_->translucent() ? encode_png(sheet_->image()) : sheet_png_->finish();
  } catch (const PngError& e) {
    throw PngError(sheet_path + ": " + e.what());
  }
  write_png_file(sheet_path, png);
}

}  // namespace panelsim
