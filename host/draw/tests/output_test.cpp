#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "draw/contact_sheet.h"
#include "draw/panel_compositor.h"
#include "draw/png_reader.h"
#include "draw/png_writer.h"

namespace panelsim {
namespace {

TEST(WritePng, ReadsBackPixelForPixel) {
  RgbaImage opaque(3, 2), translucent(3, 2);
  opaque.at(0, 0) = translucent.at(0, 0) = rgba(255, 0, 0);
  opaque.at(2, 1) = rgba(1, 2, 3);
  translucent.at(2, 1) = rgba(1, 2, 3, 128);
  const struct {
    const char* what;
    const RgbaImage& image;
    PngCompression compression;
  } cases[] = {
      {"opaque, stored as RGB", opaque, PngCompression::Default},
      {"opaque, fast", opaque, PngCompression::Fast},
      {"translucent, stored as RGBA", translucent, PngCompression::Default},
      {"translucent, fast", translucent, PngCompression::Fast},
  };
  // The process's own file, as two builds may test at once. Built by appending: GCC 12 at -O3
  // warns falsely about "literal" + std::to_string(n).
  std::string name = "panelsim_draw_test_";
  name += std::to_string(::getpid());
  name += ".png";
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  for (const auto& c : cases) {
    write_png(path, c.image, c.compression);
    const RgbaImage back = read_png(path);
    EXPECT_EQ(back.width, 3) << c.what;
    EXPECT_EQ(back.pixels, c.image.pixels) << c.what;
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> on_disc{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(on_disc, encode_png(c.image, c.compression)) << c.what << ": the file holds what encode_png gives";
  }
  std::filesystem::remove(path);
}

// Pixels are packed several at a time: every width around that, and a see-through pixel at
// every place in the last row, reads back as drawn (RGB only when every pixel is solid).
TEST(WritePng, EveryWidthAndEveryPlaceOfASeeThroughPixelReadsBack) {
  std::string name = "panelsim_widths_test_";
  name += std::to_string(::getpid());
  name += ".png";
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  for (int width = 1; width <= 9; ++width) {
    RgbaImage image(width, 3);
    for (int i = 0; i < 3 * width; ++i) image.pixels[static_cast<std::size_t>(i)] = rgba(i * 9, 255 - i, i * 31 % 256);
    for (int clear = -1; clear < width; ++clear) {  // -1: none
      RgbaImage drawn = image;
      if (clear >= 0) drawn.at(clear, 2) = rgba(7, 8, 9, 40);
      write_png_file(path, encode_png(drawn));
      EXPECT_EQ(read_png(path).pixels, drawn.pixels) << width << " wide, see-through at " << clear;
    }
  }
  std::filesystem::remove(path);
}

// The rows first to end - 1 of `image`, as a picture of their own.
RgbaImage rows_of(const RgbaImage& image, int first, int end) {
  RgbaImage rows(image.width, end - first);
  std::copy(image.row(first), image.row(end), rows.pixels.begin());
  return rows;
}

// A picture encoded band by band, the bands in any order and from several threads at once, is
// a standard PNG (libpng reads it) with every pixel as drawn; one with a translucent pixel
// says so, to be encoded whole.
TEST(BandedPng, ReadsBackPixelForPixelWhateverTheBandsAndTheirOrder) {
  RgbaImage opaque(37, 23);
  for (int y = 0; y < opaque.height; ++y) {
    for (int x = 0; x < opaque.width; ++x) opaque.at(x, y) = rgba(x * 7, y * 11, (x * y) % 256);
  }
  RgbaImage translucent = opaque;
  translucent.at(5, 20) = rgba(9, 9, 9, 100);  // in the last band of each case
  const struct {
    const char* what;
    std::vector<int> first_rows;
    std::vector<std::size_t> order;  // bands encoded by threads at once; the rest then in turn
  } cases[] = {
      {"one band", {0}, {0}},
      {"even bands, last first", {0, 8, 16}, {2, 1, 0}},
      {"uneven bands, one of a single row", {0, 1, 12, 13}, {3, 0, 2, 1}},
      {"bands left to the end", {0, 5, 10, 15, 20}, {4, 1}},
      {"every row a band", {}, {}},
  };
  std::string name = "panelsim_banded_test_";
  name += std::to_string(::getpid());
  name += ".png";
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  for (const auto& c : cases) {
    std::vector<int> first_rows = c.first_rows;
    if (first_rows.empty()) {
      for (int y = 0; y < opaque.height; ++y) first_rows.push_back(y);
    }
    for (const RgbaImage* image : {&opaque, &translucent}) {
      BandedPng png(image->width, image->height, first_rows, path);
      std::vector<RgbaImage> bands;
      for (std::size_t i = 0; i < first_rows.size(); ++i) {
        bands.push_back(rows_of(*image, first_rows[i], i + 1 < first_rows.size() ? first_rows[i + 1] : image->height));
      }
      std::vector<std::thread> threads;
      for (std::size_t band : c.order) threads.emplace_back([&, band] { png.encode(band, bands[band]); });
      for (std::thread& t : threads) t.join();
      for (std::size_t band = 0; band < bands.size(); ++band) {
        if (!png.done(band)) png.encode(band, bands[band]);
      }
      EXPECT_EQ(png.translucent(), image == &translucent) << c.what;
      if (png.translucent()) continue;
      png.finish();
      const RgbaImage back = read_png(path);
      EXPECT_EQ(back.width, image->width) << c.what;
      EXPECT_EQ(back.pixels, image->pixels) << c.what;
    }
  }
  std::filesystem::remove(path);
}

TEST(WritePng, UnwritablePathIsAnError) {
  EXPECT_THROW(write_png("/nonexistent-dir/x.png", RgbaImage(1, 1)), PngError);
  EXPECT_THROW(encode_png(RgbaImage()), PngError);
}

TEST(ResizeImage, ShrinkingAveragesInsteadOfDroppingPixels) {
  RgbaImage checker(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) checker.at(x, y) = (x + y) % 2 ? rgba(255, 255, 255) : rgba(0, 0, 0);
  }
  const RgbaImage small = resize_image(checker, 2, 2);
  for (Rgba p : small.pixels) EXPECT_NEAR(static_cast<int>(red_of(p)), 128, 8);

  RgbaImage flat(4, 4, rgba(10, 20, 30));
  for (Rgba p : resize_image(flat, 9, 7).pixels) EXPECT_EQ(p, rgba(10, 20, 30));
}

// A gauge's box past the limit (a panel.cfg line asks for 1048576 a side) is refused before the
// filter's tables and rows are made: they took 2.8 GB first.
TEST(ResizeImage, ASizePastTheLimitIsRefusedBeforeAnythingIsMade) {
  EXPECT_THROW(resize_image(RgbaImage(80, 80), 1 << 20, 1 << 20), LimitError);
  EXPECT_THROW(resize_image(RgbaImage(80, 80), 1 << 20, 10), LimitError);
}

// Scaled again where its source changed, a kept picture is the one scaled whole, to the bit:
// changes inside, at the edges and corners, several at once, and a source or target of
// another size.
TEST(KeptResize, ScaledAgainOnlyWhereChangedIsScaledWhole) {
  std::uint32_t seed = 7;
  const auto paint = [&](RgbaImage& image, const PixelRect& r) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        seed = seed * 1664525 + 1013904223;
        if (image.contains(x, y)) image.at(x, y) = seed | (seed >> 31 ? 0xFF000000u : 0);  // solid and translucent
      }
    }
  };
  struct Step {
    const char* what;
    std::vector<PixelRect> changed;
    int width = 23, height = 15;
  };
  const Step steps[] = {
      {"first", {{0, 0, 61, 40}}},
      {"nothing", {}},
      {"a pixel", {{30, 20, 1, 1}}},
      {"a box", {{5, 7, 12, 9}}},
      {"the corners", {{0, 0, 3, 3}, {58, 37, 3, 3}}},
      {"two far apart on the same rows", {{2, 10, 4, 20}, {50, 15, 6, 10}}},
      {"whole rows", {{0, 38, 61, 2}}},
      {"grown", {{40, 0, 5, 40}}, 90, 70},
      {"shrunk again", {{1, 1, 3, 3}}},
  };
  RgbaImage source(61, 40);
  KeptResize kept;
  for (const Step& step : steps) {
    for (const PixelRect& r : step.changed) paint(source, r);
    EXPECT_EQ(kept.update(source, step.width, step.height).pixels, resize_image(source, step.width, step.height).pixels)
        << step.what;
  }
  RgbaImage taller(61, 41);
  paint(taller, {0, 0, 61, 41});
  EXPECT_EQ(kept.update(taller, 23, 15).pixels, resize_image(taller, 23, 15).pixels) << "another source size";
}

TEST(ComposePanel, PlacesEachGaugeInItsBox) {
  const RgbaImage a(10, 10, rgba(255, 0, 0)), b(20, 20, rgba(0, 0, 255));
  const PanelPlacement gauges[] = {{&a, 0, 0, 20, 20}, {&b, 25, 5, 10, 10}};
  const RgbaImage panel = compose_panel(40, 30, gauges, rgba(9, 9, 9));
  EXPECT_EQ(panel.at(19, 19), rgba(255, 0, 0));
  EXPECT_EQ(panel.at(20, 20), rgba(9, 9, 9));
  EXPECT_EQ(panel.at(30, 10), rgba(0, 0, 255));
  EXPECT_EQ(panel.at(36, 10), rgba(9, 9, 9));
}

TEST(ContactSheet, GridOfCellsWithLabels) {
  const RgbaImage frame(100, 50, rgba(0, 200, 0));
  std::vector<SheetFrame> frames;
  for (int i = 0; i < 5; ++i) frames.push_back({&frame, "t=" + std::to_string(i) + " s"});
  SheetLayout layout;
  layout.columns = 2;
  layout.cell_width = 60;
  const RgbaImage sheet = contact_sheet(frames, layout);
  // Cells 60 x 30 with an 18-row label and 8-pixel gaps: 2 columns, 3 rows.
  EXPECT_EQ(sheet.width, 8 + 2 * 68);
  EXPECT_EQ(sheet.height, 8 + 3 * (30 + 18 + 8));
  EXPECT_EQ(sheet.at(8 + 30, 8 + 15), rgba(0, 200, 0));
  EXPECT_EQ(sheet.at(8 + 68 + 30, 8 + 2 * 56 + 15), layout.ground);  // no sixth frame
  int label = 0;
  for (int y = 8 + 30; y < 8 + 48; ++y) {
    for (int x = 8; x < 68; ++x) label += sheet.at(x, y) != layout.ground;
  }
  EXPECT_GT(label, 20);
}

TEST(ContactSheet, FilledCellByCellInAnyOrderIsTheSheetOfAllFrames) {
  std::vector<RgbaImage> pictures;
  for (int i = 0; i < 6; ++i) {
    RgbaImage p(90, 40, rgba(40 * i, 255 - 40 * i, 7));
    p.at(i, i) = rgba(255, 255, 255);
    pictures.push_back(std::move(p));
  }
  std::vector<SheetFrame> frames;
  for (int i = 0; i < 6; ++i) frames.push_back({&pictures[i], "frame " + std::to_string(i)});
  ContactSheet sheet(6, 40.0 / 90);
  for (int i : {3, 0, 5, 1, 4, 2}) {
    sheet.label(i, frames[i].label);
    sheet.place(i, pictures[i]);
  }
  EXPECT_EQ(sheet.image().pixels, contact_sheet(frames).pixels);
}

// A sheet of the most cells a replay gives it, of square or very tall frames, is a picture the
// host draws: its rows go into more columns (300 square cells were 18383 pixels high, and the
// replay of a long scenario failed at its end).
TEST(ContactSheet, ManyCellsOfTallFramesFitThePictureLimit) {
  for (const double shape : {1.0, 3.0, 100.0, 1e6}) {
    ContactSheet sheet(300, shape);
    EXPECT_LE(sheet.height(), MaxPictureSide) << shape;
    EXPECT_LE(sheet.width(), MaxPictureSide) << shape;
    EXPECT_GE(sheet.rows() * sheet.columns(), 300) << shape;
    sheet.place(299, RgbaImage(10, static_cast<int>(std::min(10 * shape, 1000.0)), rgba(1, 2, 3)));
  }
}

// Each row of cells changes only its own rows of pixels, which together cover the sheet: what
// lets a row be encoded once its last cell is in.
TEST(ContactSheet, ARowOfCellsChangesOnlyItsOwnRowsOfPixels) {
  for (const int cells : {1, 4, 6, 9}) {
    ContactSheet sheet(cells, 0.5);
    int covered = 0;
    for (int row = 0; row < sheet.rows(); ++row) {
      const ContactSheet::PixelRows rows = sheet.pixel_rows(row);
      EXPECT_EQ(rows.first, covered) << cells << " cells, row " << row;
      covered = rows.end;
      const RgbaImage before = sheet.image();
      for (int cell = row * sheet.columns(); cell < std::min(cells, (row + 1) * sheet.columns()); ++cell) {
        sheet.place(cell, RgbaImage(400, 200, rgba(250, 250, 250)));
        sheet.label(cell, "a label with descenders: gjpqy");
      }
      const RgbaImage after = sheet.image();
      for (int y = 0; y < after.height; ++y) {
        if (y >= rows.first && y < rows.end) continue;
        EXPECT_TRUE(std::equal(before.row(y), before.row(y) + before.width, after.row(y)))
            << cells << " cells: row " << row << " changed pixel row " << y;
      }
      EXPECT_EQ(sheet.row_pixels(row).pixels, rows_of(after, rows.first, rows.end).pixels) << cells << " cells";
    }
    EXPECT_EQ(covered, sheet.height()) << cells << " cells";
  }
}

// A row let go lends its storage to a row made later, which starts as all ground.
TEST(ContactSheet, ARowMadeFromOneLetGoStartsAsGround) {
  ContactSheet sheet(8, 0.5);
  sheet.place(0, RgbaImage(400, 200, rgba(250, 250, 250)));
  sheet.label(1, "first row");
  sheet.let_go(0);
  const RgbaImage& second = sheet.row_pixels(1);
  EXPECT_TRUE(
      std::all_of(second.pixels.begin(), second.pixels.end(), [](Rgba p) { return p == SheetLayout{}.ground; }));
}

}  // namespace
}  // namespace panelsim
