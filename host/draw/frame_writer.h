// The frames of a replay. A frame step takes a still of the panel (panel_still.h) and the run
// goes on; a few threads draw and encode the stills, shrink each frame onto the contact sheet,
// whose rows are encoded as they fill, and write the files strictly in their order. A thread
// never waits for the frames before its own: it leaves its file to whichever thread writes the
// frames in turn, and takes the next still. The stills and files waiting are bounded, so memory
// stays flat however long the flight.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/panel.h"
#include "draw/contact_sheet.h"
#include "draw/image_resize.h"
#include "draw/panel_painter.h"
#include "draw/panel_still.h"
#include "draw/png_writer.h"
#include "draw/work_queue.h"

namespace panelsim {

class FrameWriter {
 public:
  // `frames`: how many frame steps the plan has. Each thread draws with a copy of `painter`
  // made at its first frame, so what is shown as a placeholder is settled before the first;
  // it draws again only the gauges that changed since its last frame, and shrinks onto the
  // sheet again only what lies over the pixels that changed.
  // The contact sheet goes to `sheet_path`, written as its rows fill and put in place by finish.
  FrameWriter(std::string dir, std::string sheet_path, long frames, std::unique_ptr<PanelPainter> painter);
  ~FrameWriter();

  // Takes the panel's still now and queues DIR/NNNN_LABEL.png: frames numbered in order from
  // 1, with zero padding (at least 4 digits) so that their names sort. Throws the first fault of
  // an earlier frame (as finish does).
  void operator()(Panel& panel, const std::string& label);
  long written() const { return seen_; }
  // Waits for every frame file, then finishes the contact sheet (when there were frames).
  // Throws PngError naming a file that could not be written, ModuleError or DrawError for a
  // gauge that could not be drawn.
  void finish();

  // A sheet shows at most this many frames, evenly spread over the flight: past it the
  // picture is too long to look at and its memory would grow with the flight.
  static constexpr long MaxSheetCells = 300;
  // The sheet cell of frame `index` of `frames`, or -1 for a frame the sheet leaves out.
  static int sheet_cell(long index, long frames);

 private:
  struct Frame {
    long index;
    int cell;
    std::string label, path;
    PanelStill still;
    bool repeat;  // drawn as the frame before it: its file bytes are used again
  };
  // What a thread keeps from one frame to its next.
  struct Worker {
    std::unique_ptr<PanelPainter> painter;  // copied at its first frame
    KeptResize thumbnail;
  };
  using Png = std::shared_ptr<const std::vector<std::uint8_t>>;
  // A frame drawn and encoded, waiting for the frames before it to be written.
  struct Encoded {
    std::shared_ptr<const Frame> frame;  // null: the slot is free
    Png png;                             // null for a repeat: the bytes of the frame written before it
  };
  void draw_and_write(int worker, const std::shared_ptr<const Frame>& frame);
  void draw(Worker& worker, const Frame& frame);
  void make_sheet(const RgbaImage& picture);
  void add_to_sheet(const Frame& frame, Worker& worker);
  void hand_over(const std::shared_ptr<const Frame>& frame, Png png);
  void write_in_turn(std::unique_lock<std::mutex>& lock);
  void sheet_cell_done(int cell, std::vector<int>& rows_done);
  void encode_sheet_row(int row);
  void fail();

  std::string dir_, sheet_path_;
  long frames_, seen_ = 0;
  StillCamera camera_;
  std::unique_ptr<const PanelPainter> painter_;
  std::vector<Worker> workers_;
  std::shared_ptr<const Frame> last_;  // the frame queued last, on the run's thread

  // Written in order by one thread at a time, whichever hands over the frame next in turn.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Encoded> waiting_;  // frame i at i % size: none is handed over that far ahead
  long next_to_write_ = 0;
  bool writing_ = false;
  bool failed_ = false;  // a frame's fault: the frames after it are not written
  Png last_png_;         // the frame written last, for a repeat of it

  // Made by the first frame, from its shape, under mutex_; labelled by the thread writing,
  // placed by any.
  std::unique_ptr<ContactSheet> sheet_;
  std::unique_ptr<BandedPng> sheet_png_;
  std::vector<int> sheet_row_parts_;  // per row: its cells' thumbnails and labels still to come

  WorkQueue queue_;  // last: its threads end before what they use goes
};

}  // namespace panelsim
