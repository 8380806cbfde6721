#include "draw/frame_writer.h"

#include <algorithm>
#include <string>

#include "draw/png_writer.h"

namespace panelsim {
namespace {

constexpr int MostEncoderThreads = 8;  // past this the drawing thread cannot keep them busy

}  // namespace

FrameWriter::FrameWriter(std::string dir, long frames, std::unique_ptr<PanelPainter> painter)
    : dir_(std::move(dir)),
      frames_(frames),
      painter_(std::move(painter)),
      queue_(WorkQueue::threads_for(frames, MostEncoderThreads),
             2 * WorkQueue::threads_for(frames, MostEncoderThreads)) {}

int FrameWriter::sheet_cell(long index, long frames) {
  if (index < 0 || index >= frames) return -1;
  if (frames <= MaxSheetCells) return static_cast<int>(index);
  const long cell = index * MaxSheetCells / frames;
  return index == 0 || cell != (index - 1) * MaxSheetCells / frames ? static_cast<int>(cell) : -1;
}

void FrameWriter::operator()(Panel& panel, const std::string& label) {
  auto picture = std::make_shared<const RgbaImage>(painter_->draw(panel));
  const int w = picture->width, h = picture->height;
  if (!sheet_) {
    sheet_ =
        std::make_shared<ContactSheet>(static_cast<int>(std::min(frames_, MaxSheetCells)), static_cast<double>(h) / w);
  }
  std::string number = std::to_string(seen_ + 1);
  const std::size_t digits = std::max<std::size_t>(4, std::to_string(frames_).size());
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  const int cell = sheet_cell(seen_++, frames_);
  if (cell >= 0) sheet_->label(cell, label);
  queue_.submit(
      [picture, cell, sheet = cell >= 0 ? sheet_ : nullptr, path = dir_ + "/" + number + "_" + label + ".png"] {
        write_png(path, *picture);
        if (sheet) sheet->place(cell, *picture);
      });
}

void FrameWriter::finish(const std::string& sheet_path) {
  queue_.finish();
  if (sheet_) write_png(sheet_path, sheet_->image());
}

}  // namespace panelsim
