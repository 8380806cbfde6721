#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace
}  // namespace panelsim
