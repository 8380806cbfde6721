// The frames of a replay: each drawn when its step comes, written to PNG by a few threads and
// shrunk onto the contact sheet at once, so that memory stays flat however long the flight.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/panel.h"
#include "draw/contact_sheet.h"
#include "draw/panel_painter.h"
#include "draw/work_queue.h"

namespace panelsim {

class FrameWriter {
 public:
  // `frames`: how many frame steps the plan has; `painter` draws each.
  FrameWriter(std::string dir, long frames, std::unique_ptr<PanelPainter> painter);

  // Draws the panel now and queues DIR/NNNN_LABEL.png: frames numbered in order from 1, with
  // zero padding (at least 4 digits) so that their names sort.
  void operator()(Panel& panel, const std::string& label);
  long written() const { return seen_; }
  // Waits for every frame file, then writes the contact sheet (when there were frames).
  // Throws PngError naming a file that could not be written.
  void finish(const std::string& sheet_path);

  // A sheet shows at most this many frames, evenly spread over the flight: past it the
  // picture is too long to look at and its memory would grow with the flight.
  static constexpr long MaxSheetCells = 300;
  // The sheet cell of frame `index` of `frames`, or -1 for a frame the sheet leaves out.
  static int sheet_cell(long index, long frames);

 private:
  std::string dir_;
  long frames_, seen_ = 0;
  std::unique_ptr<PanelPainter> painter_;  // one renderer per gauge for the whole replay
  std::shared_ptr<ContactSheet> sheet_;
  WorkQueue queue_;
};

}  // namespace panelsim
