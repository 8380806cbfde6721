#include "draw/placeholder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "draw/raster.h"

namespace panelsim {
namespace {

constexpr Rgba Veil = rgba(24, 26, 30, 150);  // darkens the ground a little (premultiplied below)
constexpr Rgba Hatch = rgba(150, 150, 150, 90);
constexpr Rgba Outline = PlaceholderOutline;
constexpr Rgba Ink = rgba(245, 245, 245);
constexpr Rgba LabelBack = rgba(24, 26, 30);
constexpr int HatchPitch = 8;    // pixels between the diagonal lines
constexpr int Margin = 3;        // between the outline and the text
constexpr int LargestCell = 14;  // the label's cell height, at most
constexpr int SmallestCell = 9;  // below this a label is no longer legible at 1x
const char* const LabelFace = "Arial";

Rgba premultiplied(Rgba c) {
  const std::uint32_t a = alpha_of(c);
  return rgba(red_of(c) * a / 255, green_of(c) * a / 255, blue_of(c) * a / 255, a);
}

void blend_pixel(RgbaImage& target, int x, int y, Rgba colour) {
  if (target.contains(x, y)) target.at(x, y) = over(colour, target.at(x, y));
}

// The label broken into lines at the largest cell that fits: breaks go before a `!` and at
// spaces, each line as full as the width allows.
struct FittedLabel {
  std::vector<std::u32string> lines;
  int cell = SmallestCell;
};

std::vector<std::u32string> wrap(const std::u32string& label, int width, int cell, TextRenderer& text,
                                 const TextStyle& style) {
  std::vector<std::u32string> words;  // each with the separator that leads it
  std::size_t start = 0;
  for (std::size_t i = 1; i <= label.size(); ++i) {
    if (i == label.size() || label[i] == U'!' || label[i] == U' ') {
      words.push_back(label.substr(start, i - start));
      start = i;
    }
  }
  std::vector<std::u32string> lines;
  for (std::u32string word : words) {
    if (!lines.empty() && text.width(lines.back() + word, style, cell) <= width) {
      lines.back() += word;
      continue;
    }
    if (!word.empty() && word.front() == U' ') word.erase(0, 1);
    lines.push_back(word);
  }
  return lines;
}

FittedLabel fit(std::string_view label, int width, int height, TextRenderer& text, const TextStyle& style) {
  const std::u32string whole = from_utf8(label);
  const int room_w = width - 2 * Margin, room_h = height - 2 * Margin;
  for (int cell = std::min(LargestCell, room_h); cell >= SmallestCell; --cell) {
    std::vector<std::u32string> lines = wrap(whole, room_w, cell, text, style);
    const bool fits = std::all_of(lines.begin(), lines.end(),
                                  [&](const std::u32string& l) { return text.width(l, style, cell) <= room_w; });
    if (fits && cell * static_cast<int>(lines.size()) <= room_h) return {std::move(lines), cell};
  }
  // Too small a box for a legible label: the smallest cell, as many lines as there is room for, clipped.
  std::vector<std::u32string> lines = wrap(whole, room_w, SmallestCell, text, style);
  lines.resize(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(room_h, 0) / SmallestCell), 1, lines.size()));
  return {std::move(lines), SmallestCell};
}

}  // namespace

void draw_placeholder(RgbaImage& target, const TextBox& box, std::string_view label, TextRenderer& text) {
  const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
  const int x1 = std::min(target.width, box.x + box.width), y1 = std::min(target.height, box.y + box.height);
  if (x0 >= x1 || y0 >= y1) return;
  const Rgba veil = premultiplied(Veil), hatch = premultiplied(Hatch);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      blend_pixel(target, x, y, veil);
      if ((x - box.x + y - box.y) % HatchPitch == 0) blend_pixel(target, x, y, hatch);
    }
  }
  for (int x = x0; x < x1; ++x) {
    if (box.y >= 0) target.at(x, box.y) = Outline;
    if (box.y + box.height <= target.height) target.at(x, box.y + box.height - 1) = Outline;
  }
  for (int y = y0; y < y1; ++y) {
    if (box.x >= 0) target.at(box.x, y) = Outline;
    if (box.x + box.width <= target.width) target.at(box.x + box.width - 1, y) = Outline;
  }

  TextStyle style;
  style.face = LabelFace;
  style.colour = Ink;
  style.back = LabelBack;
  style.format = TextCentre | TextSingleLine;
  const FittedLabel fitted = fit(label, box.width, box.height, text, style);
  const int lines = static_cast<int>(fitted.lines.size());
  int widest = 0;
  for (const auto& l : fitted.lines) widest = std::max(widest, text.width(l, style, fitted.cell));
  // A solid band behind the text, so the hatching never crosses a letter.
  const int band_w = std::min(box.width - 2, widest + 2 * Margin),
            band_h = std::min(box.height - 2, lines * fitted.cell + 2);
  const TextBox band{box.x + (box.width - band_w) / 2, box.y + (box.height - band_h) / 2, band_w, band_h};
  style.fill_back = true;
  text.draw(target, band, U"", style);
  style.fill_back = false;
  for (int i = 0; i < lines; ++i) {
    const TextBox row{box.x + 1, band.y + 1 + i * fitted.cell, box.width - 2, fitted.cell};
    text.draw(target, row, fitted.lines[static_cast<std::size_t>(i)], style);
  }
}

}  // namespace panelsim
