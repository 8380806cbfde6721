/*
 * Finds what changed between two pictures and packs it for sending. changed_tiles marks grid tiles
 * and joins them into rectangles, encode_tiles copies those into one PNG, and copy_tiles brings a
 * kept picture up to date with the same rectangles. encode_tiles leaves the delta's number and
 * input at zero, so they have to be set before frame_event writes them out.
 */
#include "live/frame_delta.h"

#include <algorithm>
#include <cstring>

#include "draw/base64.h"
#include "draw/png_writer.h"

namespace panelsim {
namespace {

constexpr int AtlasWidth = 1024;  // shelves this wide, or as wide as the widest run

// Rounds up, so a partial tile at the edge counts: 16 pixels make 2 tiles, 17 make 3.
int tiles_across(int pixels) { return (pixels + TileSide - 1) / TileSide; }

bool differ(const Rgba* a, const Rgba* b, int pixels) {
  return std::memcmp(a, b, sizeof(Rgba) * static_cast<std::size_t>(pixels)) != 0;
}

// A whole tile's row: a fixed size, compared inline rather than by a call per tile.
bool tile_rows_differ(const Rgba* a, const Rgba* b) { return std::memcmp(a, b, sizeof(Rgba) * TileSide) != 0; }

// Marks each tile of `area` (clipped) holding a differing pixel; a tile already marked is not
// compared again, nor a row of the area that is the same throughout.
void mark_changed(const RgbaImage& before, const RgbaImage& after, const PixelRect& area,
                  std::vector<std::uint8_t>& marks, int columns) {
  // The area must not be empty. `last` is inclusive: x 5 and width 10 end at pixel 14, giving
  // tiles 0 to 1.
  const int first = area.x / TileSide, last = (area.x + area.width - 1) / TileSide;
  const int end = area.x + area.width;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const Rgba* a = before.row(y);
    const Rgba* b = after.row(y);
    if (!differ(a + area.x, b + area.x, area.width)) continue;
    std::uint8_t* row_marks = marks.data() + static_cast<std::size_t>(y / TileSide) * columns;
    for (int c = first; c <= last; ++c) {
      if (row_marks[c] != 0) continue;
      // Only the part of the tile inside the area is compared. For pixels 5 to 14, tile 0 compares
      // 3 pixels and tile 1 compares 7; a difference outside the area marks nothing.
      const int x0 = std::max(area.x, c * TileSide), x1 = std::min(end, (c + 1) * TileSide);
      row_marks[c] = x1 - x0 == TileSide ? tile_rows_differ(a + x0, b + x0) : differ(a + x0, b + x0, x1 - x0);
    }
  }
}

}  // namespace

std::size_t FrameDelta::pixels() const {
  std::size_t n = 0;
  for (const FrameTile& t : tiles)
    n += static_cast<std::size_t>(t.rect.width) * static_cast<std::size_t>(t.rect.height);
  return n;
}

std::vector<PixelRect> changed_tiles(const RgbaImage& before, const RgbaImage& after,
                                     const std::vector<PixelRect>& areas) {
  if (after.width == 0 || after.height == 0) return {};
  // The row comparisons below need equal sizes, so a resized picture is sent whole.
  if (before.width != after.width || before.height != after.height) return {whole(after)};
  const int columns = tiles_across(after.width), rows = tiles_across(after.height);
  // One set of marks serves all the areas, which is why overlapping ones give no duplicate tile.
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  for (const PixelRect& area : areas) {
    const PixelRect a = clipped(area, after.width, after.height);
    if (!a.empty()) mark_changed(before, after, a, marks, columns);
  }
  std::vector<PixelRect> runs;
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* row_marks = marks.data() + static_cast<std::size_t>(r) * columns;
    for (int c = 0; c < columns;) {
      if (row_marks[c] == 0) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < columns && row_marks[c] != 0) ++c;
      const int x = start * TileSide, y = r * TileSide;
      // Runs are cut at the picture's edge: in a picture 20 wide, tiles 1 and 2 start at x 8 and
      // have width min(20, 24) - 8 = 12.
      runs.push_back({x, y, std::min(after.width, c * TileSide) - x, std::min(TileSide, after.height - y)});
    }
  }
  return runs;
}

FrameDelta encode_tiles(const RgbaImage& image, const std::vector<PixelRect>& rects) {
  FrameDelta delta;
  if (rects.empty()) return delta;
  // The whole picture is encoded directly, without copying it into an atlas first.
  if (rects.size() == 1 && rects[0].x == 0 && rects[0].y == 0 && rects[0].width == image.width &&
      rects[0].height == image.height) {
    delta.tiles.push_back({rects[0], 0, 0});
    const std::vector<std::uint8_t> png = encode_png(image, PngCompression::Fast);
    delta.png = base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    return delta;
  }
  int width = 0, total = 0;
  for (const PixelRect& r : rects) {
    width = std::max(width, r.width);
    total += r.width;
  }
  // At least the widest run, so each fits on an empty shelf, and no wider than all of them side by
  // side. Runs of 300, 500 and 400 total 1200, so the width is 1024; the third would end at 1200
  // and starts a new shelf.
  width = std::max(width, std::min(AtlasWidth, total));
  // Shelves: runs left to right, a new shelf below when the next does not fit.
  int x = 0, y = 0, shelf = 0;
  for (const PixelRect& r : rects) {
    if (x + r.width > width) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    delta.tiles.push_back({r, x, y});
    x += r.width;
    shelf = std::max(shelf, r.height);
  }
  // The last shelf's height has not been added to y yet.
  RgbaImage atlas(width, y + shelf);
  for (const FrameTile& t : delta.tiles) {
    for (int row = 0; row < t.rect.height; ++row) {
      std::memcpy(atlas.row(t.atlas_y + row) + t.atlas_x, image.row(t.rect.y + row) + t.rect.x,
                  sizeof(Rgba) * static_cast<std::size_t>(t.rect.width));
    }
  }
  const std::vector<std::uint8_t> png = encode_png(atlas, PngCompression::Fast);
  delta.png = base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  return delta;
}

void copy_tiles(const RgbaImage& picture, const std::vector<PixelRect>& tiles, RgbaImage& shown) {
  // With different sizes the tile list is ignored; otherwise the tiles must lie within the
  // picture, as nothing is clipped below.
  if (shown.width != picture.width || shown.height != picture.height) {
    shown = picture;
    return;
  }
  for (const PixelRect& t : tiles) {
    for (int y = t.y; y < t.y + t.height; ++y) {
      std::memcpy(shown.row(y) + t.x, picture.row(y) + t.x, sizeof(Rgba) * static_cast<std::size_t>(t.width));
    }
  }
}

std::string frame_event(const FrameDelta& delta) {
  std::string out = "event: frame\ndata: {\"number\":" + std::to_string(delta.number) +
                    ",\"input\":" + std::to_string(delta.input) + ",\"tiles\":[";
  for (std::size_t i = 0; i < delta.tiles.size(); ++i) {
    const FrameTile& t = delta.tiles[i];
    if (i > 0) out += ',';
    out += '[';
    for (int v : {t.rect.x, t.rect.y, t.rect.width, t.rect.height, t.atlas_x, t.atlas_y}) {
      out += std::to_string(v);
      out += ',';
    }
    // Overwrites the comma left after the last number, as in [8,0,16,8,0,0].
    out.back() = ']';
  }
  // Base64 needs no escaping in JSON.
  out += "],\"png\":\"";
  out += delta.png;
  // The blank line is what ends a server-sent event.
  out += "\"}\n\n";
  return out;
}

}  // namespace panelsim
