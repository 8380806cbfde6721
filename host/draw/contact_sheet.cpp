/*
 * Lays out a grid of labelled thumbnails and holds its pixels one row of cells at a time. The
 * constructor fixes the geometry; after that a cell number divided by the column count gives the
 * row, and the remainder gives the column. Drawing goes into that row's own buffer, in coordinates
 * counted from the row's first pixel line. One mutex guards the making, recycling and copying of
 * buffers but not the drawing into them, so threads sharing a row must keep to different cells.
 */
#include "draw/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "draw/panel_compositor.h"

namespace panelsim {

ContactSheet::ContactSheet(int cells, double shape, const SheetLayout& layout) : layout_(layout) {
  layout_.columns = std::max(1, layout_.columns);
  layout_.cell_width = std::max(1, layout_.cell_width);
  // The sheet is a picture like any other, at most MaxPictureSide a side: a cell is at most
  // four times as high as wide (a taller frame is shown narrower in it), and the rows that do
  // not fit go into more columns.
  const int tallest = 4 * layout_.cell_width;
  // The cap at 1e9 keeps the rounded value within int before the cast. At width 200, shape 0.75
  // gives 150, shape 6 is cut to 800 and shape 0 becomes 1.
  thumb_h_ = std::clamp(static_cast<int>(std::lround(std::min(layout_.cell_width * shape, 1e9))), 1, tallest);
  pitch_x_ = layout_.cell_width + layout_.gap;
  pitch_y_ = thumb_h_ + layout_.label_height + layout_.gap;
  const int rows_fitting = std::max(1, (MaxPictureSide - layout_.gap) / pitch_y_);
  // Rounded-up division: 10 cells in 4 columns need 3 rows. If only 2 fit, the columns become (10
  // + 1) / 2 = 5, which brings the rows back to 2.
  if ((cells + layout_.columns - 1) / layout_.columns > rows_fitting)
    layout_.columns = (cells + rows_fitting - 1) / rows_fitting;
  rows_ = std::max(1, (cells + layout_.columns - 1) / layout_.columns);
  // A sheet with fewer cells than columns is only as wide as its cells; one without cells still
  // gets one column.
  const int used_columns = std::clamp(cells, 1, layout_.columns);
  width_ = layout_.gap + used_columns * pitch_x_;
  height_ = layout_.gap + rows_ * pitch_y_;
  (void)RgbaImage(width_, 0), (void)RgbaImage(0, height_);  // sides checked as any picture's, before a row is made
  row_pixels_.resize(static_cast<std::size_t>(rows_));
}

ContactSheet::~ContactSheet() = default;

ContactSheet::PixelRows ContactSheet::pixel_rows(int row) const {
  // The first row also takes the gap above it. With gap 8 and pitch 176, row 0 covers 0 to 184 and
  // row 1 covers 184 to 360.
  return {row == 0 ? 0 : layout_.gap + row * pitch_y_, row == rows_ - 1 ? height_ : layout_.gap + (row + 1) * pitch_y_};
}

RgbaImage& ContactSheet::pixels_of(int row) {
  // The returned reference outlives this lock. It stays valid because each picture is allocated
  // separately and the vector keeps its size after construction, until let_go frees that row.
  const std::lock_guard lock(rows_mutex_);
  std::unique_ptr<RgbaImage>& pixels = row_pixels_.at(static_cast<std::size_t>(row));
  if (!pixels) {
    const PixelRows rows = pixel_rows(row);
    pixels = std::make_unique<RgbaImage>();
    pixels->width = width_;
    pixels->height = rows.end - rows.first;
    if (!spare_.empty()) {
      pixels->pixels = std::move(spare_.back());
      spare_.pop_back();
    }
    // Assigning overwrites whatever a recycled buffer held and reuses its capacity.
    pixels->pixels.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(pixels->height), layout_.ground);
  }
  return *pixels;
}

void ContactSheet::let_go(int row) {
  const std::lock_guard lock(rows_mutex_);
  std::unique_ptr<RgbaImage>& pixels = row_pixels_.at(static_cast<std::size_t>(row));
  if (pixels) spare_.push_back(std::move(pixels->pixels));
  pixels.reset();
}

RgbaImage ContactSheet::image() const {
  RgbaImage sheet(width_, height_, layout_.ground);
  const std::lock_guard lock(rows_mutex_);
  for (int row = 0; row < rows_; ++row) {
    // A row not made, or already let go, stays plain ground in the copy.
    const RgbaImage* pixels = row_pixels_[static_cast<std::size_t>(row)].get();
    if (pixels) std::copy(pixels->pixels.begin(), pixels->pixels.end(), sheet.row(pixel_rows(row).first));
  }
  return sheet;
}

std::pair<int, int> ContactSheet::thumbnail_size(int width, int height) const {
  // The smaller ratio wins, so the whole frame fits: 400 x 100 in a 200 x 150 cell scales by 0.5
  // to 200 x 50.
  const double fit = std::min(static_cast<double>(layout_.cell_width) / width, static_cast<double>(thumb_h_) / height);
  return {std::max(1, static_cast<int>(std::lround(width * fit))),
          std::max(1, static_cast<int>(std::lround(height * fit)))};
}

void ContactSheet::place(int cell, const RgbaImage& frame) {
  if (frame.width <= 0 || frame.height <= 0) return;
  const auto [w, h] = thumbnail_size(frame.width, frame.height);
  place_thumbnail(cell, resize_image(frame, w, h));
}

void ContactSheet::place_thumbnail(int cell, const RgbaImage& thumbnail) {
  const int row = cell / layout_.columns;
  const int cx = layout_.gap + (cell % layout_.columns) * pitch_x_, cy = layout_.gap + row * pitch_y_;
  place_image(pixels_of(row), thumbnail, cx + (layout_.cell_width - thumbnail.width) / 2,
              cy - pixel_rows(row).first + (thumb_h_ - thumbnail.height) / 2);
}

void ContactSheet::label(int cell, const std::string& text) {
  if (text.empty() || layout_.label_height <= 0) return;
  const int row = cell / layout_.columns;
  const int cx = layout_.gap + (cell % layout_.columns) * pitch_x_,
            cy = layout_.gap + row * pitch_y_ - pixel_rows(row).first;  // within the row's pixels
  TextStyle style;
  style.face = layout_.face;
  style.colour = layout_.ink;
  style.fill_back = false;
  style.cell_height = layout_.label_height * 4 / 5;
  text_.draw(pixels_of(row), {cx, cy + thumb_h_, layout_.cell_width, layout_.label_height}, from_utf8(text), style);
}

RgbaImage contact_sheet(std::span<const SheetFrame> frames, const SheetLayout& layout) {
  double tallest = 0;
  for (const SheetFrame& f : frames) {
    if (f.image && f.image->width > 0)
      tallest = std::max(tallest, static_cast<double>(f.image->height) / f.image->width);
  }
  // A frame without a picture still takes its cell and label, so cell numbers match positions in
  // `frames`.
  ContactSheet sheet(static_cast<int>(frames.size()), tallest, layout);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].image) sheet.place(static_cast<int>(i), *frames[i].image);
    sheet.label(static_cast<int>(i), frames[i].label);
  }
  return sheet.image();
}

}  // namespace panelsim
