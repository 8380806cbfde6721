// A grid of frames, each scaled to a common cell with its label under it.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "draw/rgba_image.h"
#include "draw/text_renderer.h"

namespace panelsim {

struct SheetFrame {
  const RgbaImage* image = nullptr;
  std::string label;  // UTF-8
};

struct SheetLayout {
  int columns = 4;
  int cell_width = 200;  // frames are shrunk or grown to this width, keeping their shape
  int label_height = 18;
  int gap = 8;
  Rgba ground = rgba(32, 32, 32);
  Rgba ink = rgba(230, 230, 230);
  const char* face = "DejaVu Sans";
};

// A sheet laid out for a known number of cells, filled as frames come: a frame is shrunk into
// its cell at once, so none needs to be kept. Cells are as tall as `shape` (height / width)
// needs at the cell width. Placing frames in distinct cells from several threads at once is
// safe, and so is labelling while frames are placed; labels come one at a time. Each row of
// cells has pixels of its own, made at its first use, so a sheet written row by row as its
// rows fill holds only the rows still filling.
class ContactSheet {
 public:
  ContactSheet(int cells, double shape, const SheetLayout& layout = {});
  ~ContactSheet();

  void place(int cell, const RgbaImage& frame);
  // The same in two steps, for a caller that scales frames itself: the size a frame of width x
  // height (both above 0) is shrunk to, and that picture put in its cell.
  std::pair<int, int> thumbnail_size(int width, int height) const;
  void place_thumbnail(int cell, const RgbaImage& thumbnail);
  void label(int cell, const std::string& text);  // UTF-8
  // The whole sheet, none of its rows let go.
  RgbaImage image() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // Whether every pixel stays opaque, whatever is placed: its ground is.
  bool opaque() const { return alpha_of(layout_.ground) == 255; }

  // The sheet's rows of cells; row r holds cells r * columns() on. Its rows of pixels, from
  // `first` to before `end`, hold its cells, their labels and the gaps beside them: placing
  // and labelling a cell changes no pixel outside its row, and the rows together cover the sheet.
  int columns() const { return layout_.columns; }
  int rows() const { return rows_; }
  struct PixelRows {
    int first, end;
  };
  PixelRows pixel_rows(int row) const;
  // Row `row`'s pixels (its pixel rows, first to end), as placed and labelled so far.
  const RgbaImage& row_pixels(int row) { return pixels_of(row); }
  // Lets go of a row once nothing more is placed in it nor read from it; its storage serves a
  // row made later.
  void let_go(int row);

 private:
  RgbaImage& pixels_of(int row);  // made, all ground, at its first use

  SheetLayout layout_;
  int thumb_h_ = 1, pitch_x_ = 0, pitch_y_ = 0, rows_ = 1, width_ = 0, height_ = 0;
  mutable std::mutex rows_mutex_;
  std::vector<std::unique_ptr<RgbaImage>> row_pixels_;  // null until made, or once let go
  std::vector<std::vector<Rgba>> spare_;                // storage of rows let go
  TextRenderer text_;
};

RgbaImage contact_sheet(std::span<const SheetFrame> frames, const SheetLayout& layout = {});

}  // namespace panelsim
