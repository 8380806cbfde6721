/*
 * Draws shapes and text into an array of floating-point colours. Circles, rings, polygons and
 * lines each become an inside test plus a bounding box, which fill_shape samples and blends;
 * rectangles overwrite whole pixels instead. Text is measured first to place it, then blended
 * glyph by glyph from FreeType's coverage bitmaps, using font faces cached for the whole process.
 * Later drawing goes over earlier drawing, so call order decides what shows.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

namespace art {
namespace {

// Gives 16 samples a pixel, so shape coverage moves in steps of 1/16.
constexpr int Samples = 4;  // per axis, per pixel

Rgb blend(Rgb under, Rgb over, double cover) {
  return {under.r + (over.r - under.r) * cover, under.g + (over.g - under.g) * cover,
          under.b + (over.b - under.b) * cover};
}

double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // t is the position of p's projection along the segment. Clamping it makes the ends round: from
  // (0, 0) to (10, 0), the point (13, 4) has t = 1.3, is measured from the end and lies 5 away. A
  // zero-length segment uses t = 0, the distance to a.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double cx = a.x + t * dx - p.x, cy = a.y + t * dy - p.y;
  return std::sqrt(cx * cx + cy * cy);
}

// Owns the FreeType library and one open face per font file. Faces must be closed before the
// library that made them.
struct FontLibrary {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;
  FontLibrary() {
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
  }
  ~FontLibrary() {
    for (auto& [name, face] : faces) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  FT_Face face(const std::string& file, double size) {
    auto it = faces.find(file);
    if (it == faces.end()) {
      FT_Face f = nullptr;
      if (FT_New_Face(library, file.c_str(), 0, &f) != 0) throw std::runtime_error("cannot open font " + file);
      it = faces.emplace(file, f).first;
    }
    // Set on every call, because one cached face serves all sizes; a face obtained earlier changes
    // size too. Sizes are in 1/64 units, and at 72 dots per inch a point is a pixel, so 12.5
    // becomes 800.
    FT_Set_Char_Size(it->second, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
    return it->second;
  }
};

// Built on first use, so a program that draws no text never starts FreeType.
FontLibrary& fonts() {
  static FontLibrary library;
  return library;
}

// Advance width and the ink's extent above (top) and below (bottom, negative) the baseline.
struct TextMetrics {
  double width = 0, top = 0, bottom = 0;
};

// Sums advances and finds the ink's extremes, converting from 1/64 pixel. Each byte is taken as
// one character code. Top and bottom start at 0, so the extent includes the baseline even if no
// ink touches it.
TextMetrics measure(FT_Face face, const std::string& text) {
  TextMetrics m;
  for (unsigned char ch : text) {
    if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0) continue;
    m.width += face->glyph->advance.x / 64.0;
    m.top = std::max(m.top, face->glyph->metrics.horiBearingY / 64.0);
    m.bottom = std::min(m.bottom, (face->glyph->metrics.horiBearingY - face->glyph->metrics.height) / 64.0);
  }
  return m;
}

}  // namespace

// The first folder holding the file wins. A missing font throws, so no artwork is drawn with a
// substitute.
std::string font_path(const std::string& file_name) {
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/liberation/",
                          "/usr/share/fonts/truetype/liberation2/"}) {
    const std::string path = std::string(dir) + file_name;
    if (std::filesystem::exists(path)) return path;
  }
  throw std::runtime_error("font file not found: " + file_name + " (install fonts-dejavu-core and fonts-liberation)");
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

Rgb Canvas::at(int x, int y) const {
  // Reading outside the canvas gives black, matching set, which ignores such writes.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::set(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

void Canvas::fill_shape(const std::function<bool(double, double)>& inside, Rgb colour, double min_x, double min_y,
                        double max_x, double max_y) {
  // The box is rounded outward and clipped to the canvas. It must enclose the shape, since nothing
  // beyond it is sampled.
  const int x0 = std::max(0, static_cast<int>(std::floor(min_x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(min_y)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(max_x)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(max_y)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          if (inside(x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples)) ++hits;
        }
      }
      // Blends with what is already there: 8 hits of 16 mix the colours equally. Two shapes that
      // each cover half a pixel therefore leave a quarter of the background showing.
      if (hits > 0) set(x, y, blend(at(x, y), colour, static_cast<double>(hits) / (Samples * Samples)));
    }
  }
}

void Canvas::fill_rect(double x, double y, double w, double h, Rgb colour) {
  // Edges are truncated and the far edge is excluded: x = 1.5 with w = 2 covers pixels 1 and 2.
  for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py) {
    for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px) set(px, py, colour);
  }
}

void Canvas::fill_circle(Point c, double radius, Rgb colour) { fill_ring(c, -1, radius, colour); }

void Canvas::fill_ring(Point c, double inner, double outer, Rgb colour) {
  // A negative inner radius means no hole. Squaring the -1 passed by fill_circle would instead cut
  // out a disc of radius 1.
  const double in2 = inner < 0 ? -1 : inner * inner, out2 = outer * outer;
  fill_shape(
      [&](double x, double y) {
        const double d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
        return d2 <= out2 && d2 >= in2;
      },
      colour, c.x - outer, c.y - outer, c.x + outer, c.y + outer);
}

void Canvas::fill_polygon(const std::vector<Point>& pts, Rgb colour) {
  if (pts.size() < 3) return;
  double min_x = pts[0].x, max_x = pts[0].x, min_y = pts[0].y, max_y = pts[0].y;
  for (const Point& p : pts) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  fill_shape(
      [&](double x, double y) {
        bool in = false;  // even-odd rule
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          // Only edges that cross the sample's height count. This skips horizontal edges, so the
          // division is never by zero, and counts a vertex shared by two edges consistently.
          if ((pts[i].y > y) != (pts[j].y > y) &&
              x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) {
            in = !in;
          }
        }
        return in;
      },
      colour, min_x, min_y, max_x, max_y);
}

void Canvas::line(Point a, Point b, double thickness, Rgb colour) {
  const double r = thickness / 2;
  fill_shape(
      [&](double x, double y) {
        return distance_to_segment({x, y}, a, b) <= r;
      },
      colour, std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r);
}

// The strips overlap at the corners, which is harmless because fill_rect overwrites rather than
// blends.
void Canvas::frame_rect(double x, double y, double w, double h, double t, Rgb colour) {
  fill_rect(x, y, w, t, colour);
  fill_rect(x, y + h - t, w, t, colour);
  fill_rect(x, y, t, h, colour);
  fill_rect(x + w - t, y, t, h, colour);
}

Point Canvas::text_extent(const std::string& font_file, double size, const std::string& text) {
  const TextMetrics m = measure(fonts().face(font_file, size), text);
  return {m.width, m.top - m.bottom};
}

void Canvas::text(const std::string& font_file, double size, Point anchor, const std::string& text, Rgb colour,
                  Align align, bool centre_vertically) {
  FT_Face face = fonts().face(font_file, size);
  const TextMetrics m = measure(face, text);
  double pen_x = anchor.x - (align == Align::Centre ? m.width / 2 : align == Align::Right ? m.width : 0);
  // Centres the ink, not the em square: with top 10 and bottom -2 the baseline sits 4 below the
  // anchor, and the ink runs from 6 above it to 6 below.
  const double baseline = centre_vertically ? anchor.y + (m.top + m.bottom) / 2 : anchor.y;
  for (unsigned char ch : text) {
    // Render each glyph at its sub-pixel pen position for even spacing.
    FT_Vector shift{static_cast<FT_Pos>(std::lround((pen_x - std::floor(pen_x)) * 64)), 0};
    FT_Set_Transform(face, nullptr, &shift);
    // A character that fails to load adds no advance, just as in measure, so alignment still
    // holds.
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const int ox = static_cast<int>(std::floor(pen_x)) + g->bitmap_left;
    const int oy = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        // Rows are stepped by pitch, which can exceed the bitmap's width.
        const double cover = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0;
        if (cover > 0) {
          const int px = ox + static_cast<int>(col), py = oy + static_cast<int>(row);
          set(px, py, blend(at(px, py), colour, cover));
        }
      }
    }
    pen_x += g->advance.x / 64.0;
  }
  // The face is shared through the cache, so the last glyph's shift must not carry over to later
  // loads.
  FT_Set_Transform(face, nullptr, nullptr);
}

}  // namespace art
