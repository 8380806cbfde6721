#include "lamp_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "omi_geometry.h"
#include "omi_palette.h"

namespace omi_art {
namespace {

constexpr double LetterMargin = 2;  // clear space either side of the widest legend line
constexpr double RimShade = 0.78;   // the lens rim is a little darker than its face

art::Rgb scaled(art::Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }

constexpr double MaxLetterHeight = 9;  // three lines to a half, with room between them
constexpr double LineGap = 2.5;
const std::string LegendFont = "LiberationSansNarrow-Bold.ttf";

// The largest size at which every line fits the legend's width and the letters its height.
double legend_font_size(art::Canvas& canvas) {
  const std::string font = art::font_path(LegendFont);
  auto fits = [&](double size) {
    for (const char* line : {"UPPER", "LOWER", "YD", "OFF"}) {
      const art::Point extent = canvas.text_extent(font, size, line);
      if (extent.x > LegendWidth - 2 * LetterMargin || extent.y > MaxLetterHeight) return false;
    }
    return true;
  };
  double size = 14;
  while (size > 6 && !fits(size)) size -= 0.25;
  return size;
}

}  // namespace

art::Canvas marker_image(int index) {
  struct Disc {
    int top;
    art::Rgb8 colour;
  };
  static constexpr Disc discs[] = {{OuterTop, LitBlue}, {MiddleTop, LitAmber}, {InnerTop, LitWhite}};
  art::Canvas image(MarkerWidth, MarkerHeight, to_rgb(Transparent));
  if (index < 1 || index > 3) return image;
  const Disc& disc = discs[index - 1];
  const art::Point centre = disc_centre(disc.top);
  image.fill_circle(centre, LensRadius, scaled(to_rgb(disc.colour), RimShade));
  image.fill_circle(centre, LensRadius - 1.5, to_rgb(disc.colour));
  return image;
}

void draw_legend_text(art::Canvas& canvas, art::Point origin, art::Rgb colour) {
  const std::string font = art::font_path(LegendFont);
  const double size = legend_font_size(canvas);
  const double centre_x = origin.x + LegendWidth / 2.0;
  // Each half reads UPPER / YD / OFF (or LOWER ...) on three lines centred in it.
  const double letters = canvas.text_extent(font, size, "UPPER").y, pitch = std::round(letters + LineGap);
  // Whole-pixel line steps keep the three lines equally crisp.
  const double first = std::round((LegendHalfHeight - 3 * letters - 2 * LineGap) / 2) + letters / 2;
  for (int half = 0; half < 2; ++half) {
    const double top = origin.y + half * (LegendSplitRow + 1);
    const char* const lines[] = {half == 0 ? "UPPER" : "LOWER", "YD", "OFF"};
    for (int i = 0; i < 3; ++i) {
      // Start each line on a whole pixel so its upright strokes stay sharp.
      const double left = std::round(centre_x - canvas.text_extent(font, size, lines[i]).x / 2);
      canvas.text(font, size, {left, top + first + pitch * i}, lines[i], colour, art::Canvas::Align::Left);
    }
  }
}

art::Canvas lit_legend() {
  art::Canvas legend(LegendWidth, LegendHeight, to_rgb(LegendGrey));
  // The split row is left transparent so the housing's bar between the halves shows through.
  legend.fill_rect(0, LegendSplitRow, LegendWidth, 1, to_rgb(Transparent));
  draw_legend_text(legend, {0, 0}, to_rgb(LegendRed));
  return legend;
}

}  // namespace omi_art
