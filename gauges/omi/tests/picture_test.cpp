// Pictures drawn by panelsim from the native module, in every marker state with the YD OFF
// lamp on and off: only the chosen disc is lit, the unlit lenses of the face show through the
// others, and the whole picture is the face with exactly the shown bitmaps laid over it.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap_reader.h"

namespace {

using omi_test::Bitmap;
using omi_test::Colour;
using omi_test::read_bitmap;

Bitmap load_bitmap(const char* file) { return read_bitmap(std::string(OMI_BITMAPS) + "/" + file); }

// RGB of a PNG; alpha is ignored.
Bitmap read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    throw std::runtime_error("cannot decode " + path);
  Bitmap b;
  b.width = static_cast<int>(image.width);
  b.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) b.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return b;
}

// Draws the gauge with panelsim after one update with these host values.
Bitmap render(int marker, bool lamp_on, const std::string& name) {
  const std::filesystem::path dir = OMI_PICTURES;
  std::filesystem::create_directories(dir);
  const std::string out = (dir / (name + ".png")).string();
  const std::string command = std::string("\"") + PANELSIM + "\" render \"" + OMI_MODULE +
                              "\" --set 354=" + std::to_string(marker) +
                              " --set 61=260 --set 114=" + (lamp_on ? "0" : "1") + " -o \"" + out + "\"";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return read_png(out);
}

struct Disc {
  int marker;  // host variable 354 that lights it
  int centre_y;
  Colour lit;
};
// On the gauge all discs are centred at x 17 (columns 4 to 30).
constexpr int DiscCentreX = 17;
const Disc discs[] = {{1, 88, {0, 0, 192}}, {2, 56, {255, 128, 0}}, {3, 22, {255, 255, 255}}};

// Lays `over` on `under` at (x, y), leaving its pure black undrawn.
void lay_over(Bitmap& under, const Bitmap& over, int x, int y) {
  for (int oy = 0; oy < over.height; ++oy) {
    for (int ox = 0; ox < over.width; ++ox) {
      if (!over.at(ox, oy).black()) under.pixels[static_cast<size_t>(y + oy) * under.width + x + ox] = over.at(ox, oy);
    }
  }
}

TEST(OmiPictures, EachMarkerStateWithTheLampOnAndOff) {
  const Bitmap face = load_bitmap("face.bmp"), legend = load_bitmap("yd_off.bmp");
  const Bitmap markers[] = {load_bitmap("marker_none.bmp"), load_bitmap("marker_outer.bmp"),
                            load_bitmap("marker_middle.bmp"), load_bitmap("marker_inner.bmp")};
  for (int marker = 0; marker < 4; ++marker) {
    for (bool lamp_on : {false, true}) {
      const std::string name = "marker" + std::to_string(marker) + (lamp_on ? "_lamp_on" : "_lamp_off");
      SCOPED_TRACE(name);
      const Bitmap picture = render(marker, lamp_on, name);
      ASSERT_EQ(picture.width, 75);
      ASSERT_EQ(picture.height, 136);

      // Within 11 pixels of each disc centre: the lit colour, or the face's unlit lens.
      for (const Disc& d : discs) {
        int lit = 0, unlit = 0, other = 0;
        for (int y = d.centre_y - 11; y <= d.centre_y + 11; ++y) {
          for (int x = DiscCentreX - 11; x <= DiscCentreX + 11; ++x) {
            if ((x - DiscCentreX) * (x - DiscCentreX) + (y - d.centre_y) * (y - d.centre_y) > 121) continue;
            const Colour c = picture.at(x, y);
            ++(c == d.lit ? lit : c == face.at(x, y) ? unlit : other);
          }
        }
        EXPECT_EQ(other, 0) << "disc of marker " << d.marker;
        if (d.marker == marker) {
          EXPECT_EQ(unlit, 0) << "disc of marker " << d.marker << " is lit";
        } else {
          EXPECT_EQ(lit, 0) << "disc of marker " << d.marker << " is unlit";
        }
      }
      // The legend's dark grey ground, or the face's smoked glass.
      EXPECT_EQ(picture.at(44, 55), lamp_on ? (Colour{32, 32, 32}) : face.at(44, 55));

      Bitmap expected = face;
      lay_over(expected, markers[marker], 4, 9);
      if (lamp_on) lay_over(expected, legend, 40, 52);
      int differing = 0;
      for (size_t i = 0; i < expected.pixels.size(); ++i) differing += picture.pixels[i] == expected.pixels[i] ? 0 : 1;
      EXPECT_EQ(differing, 0) << "pixels that differ from face + shown images";
    }
  }
}

}  // namespace
