// Text in a box, in a face found through fontconfig and drawn with FreeType, laid out as the
// Windows DrawText call lays out a line: the font's cell (ascent + descent) is the box height.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "draw/rgba_image.h"
#include "host_vocabulary.h"

namespace panelsim {

// The DrawText format bits that the layout follows.
using gauge::TextBottom;
using gauge::TextCentre;
using gauge::TextNoClip;
using gauge::TextRight;
using gauge::TextSingleLine;
using gauge::TextVerticalCentre;

struct TextBox {
  int x = 0, y = 0, width = 0, height = 0;
};

struct TextStyle {
  std::string face;  // a Windows typeface name; a metric-compatible face stands in when missing
  int weight = 400;  // Windows weight, 100 to 900
  Rgba colour = rgba(255, 255, 255);
  bool fill_back = true;
  Rgba back = rgba(0, 0, 0);
  std::uint32_t format = TextCentre | TextVerticalCentre | TextSingleLine;
  int cell_height = 0;  // 0: the box height
};

// The font file fontconfig gives for a face and weight, after metric-compatible substitution.
struct FontChoice {
  std::string file;
  int index = 0;
  std::string family;
  bool embolden = false;  // the face has no weight near the one asked for
};
FontChoice find_font(const std::string& face, int weight);

// Windows text (code page 1252) and UTF-8 to code points.
std::u32string from_windows_text(std::string_view text);
void append_windows_text(std::u32string& out, std::string_view text);
std::u32string from_utf8(std::string_view text);
// Text that may be either, as a panel.cfg's titles are (Windows text from Notepad, UTF-8 from
// a later editor): as it is when it is UTF-8, else converted from Windows text.
std::string utf8_of_either(std::string_view text);

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Throws DrawError when no font can be opened.
  void draw(RgbaImage& target, const TextBox& box, std::u32string_view text, const TextStyle& style);
  // The width in pixels of one line in the style's face at a cell of `cell` pixels.
  int width(std::u32string_view line, const TextStyle& style, int cell);

 private:
  struct Face;
  struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0;
    int advance = 0;  // 26.6 fixed point
    std::vector<std::uint8_t> coverage;
  };
  Face& face(const std::string& name, int weight);
  const Glyph& glyph(Face& face, int size, char32_t code);
  static int char_size(const Face& face, int cell);  // 26.6 points at 72 dpi
  int line_width(Face& face, int size, std::u32string_view line);

  void* library_ = nullptr;  // FT_Library
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
  std::map<std::tuple<const Face*, int, char32_t>, Glyph> glyphs_;
};

}  // namespace panelsim
