#include "lamp_art.h"

#include <algorithm>
#include <string>

#include "omi_geometry.h"
#include "omi_palette.h"

namespace omi_art {
namespace {

constexpr double LetterMargin = 2;  // clear space either side of the widest legend line
constexpr double RimShade = 0.78;   // the lens rim is a little darker than its face

art::Rgb scaled(art::Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// The largest size at which every line fits the legend's width.
double legend_font_size(art::Canvas& canvas) {
  const std::string font = art::font_path(art::SansCondensedBold);
  double size = 12;
  while (size > 6 && std::max({canvas.text_extent(font, size, "UPPER").x, canvas.text_extent(font, size, "LOWER").x,
                               canvas.text_extent(font, size, "YD OFF").x}) > LegendWidth - 2 * LetterMargin) {
    size -= 0.25;
  }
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
  const std::string font = art::font_path(art::SansCondensedBold);
  const double size = legend_font_size(canvas);
  const double centre_x = origin.x + LegendWidth / 2.0;
  struct Line {
    const char* text;
    double y;  // centre of the line's ink, from the legend's top
  };
  const double half = LegendHalfHeight, first = half * 0.33, second = half * 0.7;
  const Line lines[] = {{"UPPER", first},
                        {"YD OFF", second},
                        {"LOWER", LegendSplitRow + 1 + first},
                        {"YD OFF", LegendSplitRow + 1 + second}};
  for (const Line& line : lines) canvas.text(font, size, {centre_x, origin.y + line.y}, line.text, colour);
}

art::Canvas lit_legend() {
  art::Canvas legend(LegendWidth, LegendHeight, to_rgb(LegendGrey));
  // The split row is left transparent so the housing's bar between the halves shows through.
  legend.fill_rect(0, LegendSplitRow, LegendWidth, 1, to_rgb(Transparent));
  draw_legend_text(legend, {0, 0}, to_rgb(LegendRed));
  return legend;
}

}  // namespace omi_art
