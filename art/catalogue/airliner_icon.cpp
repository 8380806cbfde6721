/*
 * Draws the airliner at a chosen size and packs canvases into the bytes of an icon file. Drawing
 * uses a 32-unit grid scaled to the size, so the same shapes serve each image. Encoding turns each
 * canvas into a 4-bit bitmap with its own palette and mask, then puts a directory of sizes and
 * offsets in front. The sky colours and the white are exact palette entries, so only blended edge
 * pixels change colour.
 */
#include "airliner_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "little_endian.h"

namespace catalogue_art {
namespace {

using art::put16;
using art::put32;

using art::Point;

// The classic 16-colour palette of Windows, in palette order.
constexpr std::uint8_t Palette16[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Smallest squared distance in red, green and blue, with channels scaled from 0..1 to 0..255. The
// strict comparison gives a tie to the lower index. The start value exceeds the largest possible
// distance, 3 * 255 * 255 = 195075.
int nearest16(art::Rgb c) {
  int best = 0;
  double best_d = 1e9;
  for (int i = 0; i < 16; ++i) {
    const double dr = c.r * 255 - Palette16[i][0], dg = c.g * 255 - Palette16[i][1], db = c.b * 255 - Palette16[i][2];
    const double d = dr * dr + dg * dg + db * db;
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

std::vector<std::uint8_t> icon_image(const art::Canvas& canvas) {
  const int w = canvas.width(), h = canvas.height();
  // Rows are padded to 4 bytes: colour at two pixels a byte, mask at eight. Width 32 gives 16 and
  // 4 bytes, width 16 gives 8 and 4. The colour formula counts on an even width.
  const int xor_row = (w / 2 + 3) & ~3, and_row = ((w + 31) / 32) * 4;
  std::vector<std::uint8_t> out;
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(w));
  put32(out, static_cast<std::uint32_t>(2 * h));  // colour image and mask
  put16(out, 1);
  put16(out, 4);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>((xor_row + and_row) * h));
  put32(out, 0);
  put32(out, 0);
  put32(out, 16);
  put32(out, 0);
  // Palette entries are stored blue, green, red, then a zero byte.
  for (const auto& c : Palette16) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {  // bottom-up
    std::vector<std::uint8_t> row(xor_row, 0);
    // The even pixel takes the high four bits and the odd one the low four: indexes 4 and 15 make
    // 0x4F. The OR relies on the row starting at zero.
    for (int x = 0; x < w; ++x) row[x / 2] |= static_cast<std::uint8_t>(nearest16(canvas.at(x, y)) << (x % 2 ? 0 : 4));
    out.insert(out.end(), row.begin(), row.end());
  }
  out.insert(out.end(), static_cast<size_t>(and_row) * h, 0);  // opaque everywhere
  return out;
}

}  // namespace

art::Canvas draw_airliner(int size) {
  const double s = size / 32.0;
  art::Canvas c(size, size, art::rgb(0, 0, 128));
  c.fill_rect(0, size * 0.62, size, size * 0.38, art::rgb(0, 0, 255));  // lighter sky below
  // The airliner in plan view, nose to the upper right; drawn in its own axes and turned 45 degrees.
  const double a = -std::numbers::pi / 4, ca = std::cos(a), sa = std::sin(a);
  // Turns a point about the origin, moves it to the grid's centre (16, 16), then scales. As y
  // grows downwards, the negative angle points the nose up: (14, 0) lands near (25.9, 6.1) at size
  // 32.
  auto at = [&](double x, double y) { return Point{(16 + x * ca - y * sa) * s, (16 + x * sa + y * ca) * s}; };
  auto shape = [&](std::initializer_list<Point> pts) {
    std::vector<Point> out;
    for (Point p : pts) out.push_back(at(p.x, p.y));
    return out;
  };
  const art::Rgb white = art::rgb(255, 255, 255);
  c.fill_polygon(shape({{14, -1.6}, {12, -2.4}, {-12, -2.4}, {-14, -1}, {-14, 1}, {-12, 2.4}, {12, 2.4}, {14, 1.6}}),
                 white);                                                          // fuselage
  // Wing and tail roots lie at y = -2 or 2, inside the fuselage's edge, so no sky shows at the
  // joins.
  c.fill_polygon(shape({{4, -2}, {-4, -13}, {-7, -13}, {-3, -2}}), white);        // left wing
  c.fill_polygon(shape({{4, 2}, {-4, 13}, {-7, 13}, {-3, 2}}), white);            // right wing
  c.fill_polygon(shape({{-9, -2}, {-13, -6}, {-14.5, -6}, {-12.5, -2}}), white);  // tailplane
  c.fill_polygon(shape({{-9, 2}, {-13, 6}, {-14.5, 6}, {-12.5, 2}}), white);
  return c;
}

std::vector<std::uint8_t> encode_icon16(const std::vector<art::Canvas>& images) {
  std::vector<std::vector<std::uint8_t>> bodies;
  // Bodies are built first because the directory needs their lengths.
  for (const auto& image : images) bodies.push_back(icon_image(image));
  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, 1);  // icon
  put16(out, static_cast<std::uint32_t>(images.size()));
  // The first body follows the 6-byte header and 16 bytes per entry. For a 32 and a 16 pixel image
  // that is 38; the first body takes 40 + 64 + 640 = 744 bytes, so the second starts at 782.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // One byte each: 256 becomes 0, which the format reads as 256, so no side may be larger.
    out.push_back(static_cast<std::uint8_t>(images[i].width()));
    out.push_back(static_cast<std::uint8_t>(images[i].height()));
    out.push_back(16);  // colours
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 4);  // bits per pixel
    put32(out, static_cast<std::uint32_t>(bodies[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace catalogue_art
