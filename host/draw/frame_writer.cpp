#include "draw/frame_writer.h"

#include <algorithm>
#include <string>

#include "draw/png_writer.h"

namespace panelsim {
namespace {

constexpr int MostEncoderThreads = 8;  // past this the drawing thread cannot keep them busy

}  // namespace

FrameWriter::FrameWriter(std::string dir, int width, int height, long frames)
    : dir_(std::move(dir)),
      width_(width),
      height_(height),
      frames_(frames),
      queue_(WorkQueue::threads_for(frames, MostEncoderThreads),
             2 * WorkQueue::threads_for(frames, MostEncoderThreads)) {}

int FrameWriter::sheet_cell(long index, long frames) {
  if (index < 0 || index >= frames) return -1;
  if (frames <= MaxSheetCells) return static_cast<int>(index);
  const long cell = index * MaxSheetCells / frames;
  return index == 0 || cell != (index - 1) * MaxSheetCells / frames ? static_cast<int>(cell) : -1;
}

void FrameWriter::operator()(Panel& panel, const std::string& label) {
  int w = width_, h = height_;
  if (w <= 0 || h <= 0) std::tie(w, h) = panel_extent(panel);
  auto picture = std::make_shared<const RgbaImage>(draw_ ? draw_(panel) : painter_.draw(panel, w, h));
  if (draw_) std::tie(w, h) = std::pair(picture->width, picture->height);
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
