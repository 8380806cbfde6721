// A floating-point RGB canvas with antialiased shapes and text, for drawing gauge artwork.
// Shapes are sampled on a 4 x 4 grid per pixel; coordinates are in pixels, origin top-left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

struct Point {
  double x = 0, y = 0;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb colour);  // ignores pixels outside the canvas

  // Covers each pixel by the share of its samples inside the shape, blending colour over it.
  void fill_shape(const std::function<bool(double x, double y)>& inside, Rgb colour, double min_x, double min_y,
                  double max_x, double max_y);

  void fill_rect(double x, double y, double w, double h, Rgb colour);  // exact, no blending
  void fill_circle(Point centre, double radius, Rgb colour);
  void fill_ring(Point centre, double inner, double outer, Rgb colour);
  void fill_polygon(const std::vector<Point>& points, Rgb colour);
  void line(Point a, Point b, double thickness, Rgb colour);
  void frame_rect(double x, double y, double w, double h, double thickness, Rgb colour);

  // Text in a TrueType face from a font file; `size` is the pixel height of the em square.
  enum class Align { Left, Centre, Right };
  void text(const std::string& font_file, double size, Point anchor, const std::string& text, Rgb colour,
            Align align = Align::Centre, bool centre_vertically = true);
  // Width and ink height of a text, in pixels.
  Point text_extent(const std::string& font_file, double size, const std::string& text);

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// Font files from Debian's font packages (fonts-dejavu-core, fonts-liberation).
std::string font_path(const std::string& file_name);
inline const std::string SansBold = "DejaVuSans-Bold.ttf";
inline const std::string Sans = "DejaVuSans.ttf";
inline const std::string SansCondensedBold = "DejaVuSansCondensed-Bold.ttf";

}  // namespace art
