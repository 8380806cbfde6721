#include "file_type_icon.h"

#include <cmath>

namespace catalogue_art {
namespace {

// The page, in icon pixels; every shape is pixel-exact so that the mask follows it exactly.
constexpr int PageLeft = 6, PageTop = 1, PageRight = 25, PageBottom = 30;  // inclusive
constexpr int Fold = 7;                                                    // size of the folded corner

constexpr art::Rgb Ink = art::rgb(0, 0, 0);
constexpr art::Rgb Paper = art::rgb(255, 255, 255);
constexpr art::Rgb FoldShade = art::rgb(192, 192, 192);
constexpr art::Rgb Speaker = art::rgb(0, 0, 128);
constexpr art::Rgb Wave = art::rgb(0, 128, 128);

// Inside the page outline: the rectangle less the corner cut off by the fold.
bool on_page(int x, int y) {
  if (x < PageLeft || x > PageRight || y < PageTop || y > PageBottom) return false;
  return (PageRight - x) + (y - PageTop) >= Fold;
}

bool on_outline(int x, int y) {
  if (!on_page(x, y)) return false;
  return x == PageLeft || x == PageRight || y == PageTop || y == PageBottom || (PageRight - x) + (y - PageTop) == Fold;
}

void draw_speaker(art::Canvas& c) {
  c.fill_rect(9, 14, 4, 6, Speaker);                                               // the magnet
  for (int i = 0; i < 5; ++i) c.fill_rect(13 + i, 13 - i, 1, 8 + 2 * i, Speaker);  // the cone
  // Two sound waves: quarter arcs around the cone's mouth.
  for (int y = 0; y < FileIconSize; ++y) {
    for (int x = 19; x < PageRight; ++x) {
      const double d = std::hypot(x - 15.0, y - 16.5);
      if ((std::abs(d - 5.0) < 0.6 || std::abs(d - 8.0) < 0.6) && std::abs(y - 16.5) < 1.2 * (x - 15.0)) {
        c.set(x, y, Wave);
      }
    }
  }
}

}  // namespace

FileTypeIcon draw_file_type_icon() {
  FileTypeIcon icon;
  for (int y = 0; y < FileIconSize; ++y) {
    for (int x = 0; x < FileIconSize; ++x) {
      icon.opaque[y][x] = on_page(x, y);
      if (on_page(x, y)) icon.colour.set(x, y, on_outline(x, y) ? Ink : Paper);
    }
  }
  // The folded-over corner: a grey triangle below the cut, edged in black.
  for (int y = PageTop; y <= PageTop + Fold; ++y) {
    for (int x = PageRight - Fold; x <= PageRight; ++x) {
      if (!on_page(x, y) || on_outline(x, y)) continue;
      const bool edge = x == PageRight - Fold || y == PageTop + Fold;
      icon.colour.set(x, y, edge ? Ink : FoldShade);
    }
  }
  draw_speaker(icon.colour);
  return icon;
}

}  // namespace catalogue_art
