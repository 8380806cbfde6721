/*
 * Turns text bytes into code points, finds an installed font for a Windows face name and blends
 * its glyphs into a picture. Drawing asks face for an opened font, which find_font chooses, and
 * then glyph for each character's coverage. Both keep what they made until the renderer is
 * destroyed, so a font is opened once per name and weight and a glyph rendered once per face, size
 * and character. Heights are given as Windows cells, ascent plus descent, and widths are summed in
 * 64ths of a pixel and rounded only for placing.
 */
#include "draw/text_renderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "draw/bitmap_cache.h"

namespace panelsim {
namespace {

// Faces of the Windows core fonts and the free faces drawn to the same metrics.
struct Substitute {
  const char* face;
  const char* stand_in;
};
constexpr std::array<Substitute, 5> MetricSubstitutes{{
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
}};

// Compares without regard to case. Lengths count too, so "Courier" does not match "Courier New".
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(y); });
}

// What fontconfig found. An empty file means no font; index picks the face within a font file, and
// weight is on fontconfig's scale, not the Windows one.
struct Match {
  std::string file, family;
  int index = 0, weight = 0;
};

// A configuration of our own, released at exit (the library's default one never is).
FcConfig* font_configuration() {
  struct Owner {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Owner() {
      if (config) FcConfigDestroy(config);
    }
  };
  // Loaded at the first call and shared by later ones; it is null if loading failed, which
  // match_font checks.
  static Owner owner;
  return owner.config;
}

// Gives the nearest installed font, which may be of quite another family, so a caller who needs
// the named face must compare the family returned.
Match match_font(const std::string& family, int windows_weight) {
  FcConfig* config = font_configuration();
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The clamp brings a weight of 0 into the range the conversion takes; 400 becomes fontconfig's
  // 80 and 700 its 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(windows_weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Fontconfig needs the configured rules and then the defaults filled into the pattern before it
  // can match properly.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  Match m;
  if (!found) return m;
  FcChar8* text = nullptr;
  // The strings belong to the found pattern, so they are copied before it is destroyed.
  if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch) m.file = reinterpret_cast<const char*>(text);
  if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch) m.family = reinterpret_cast<const char*>(text);
  FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
  FcPatternGetInteger(found, FC_WEIGHT, 0, &m.weight);
  FcPatternDestroy(found);
  return m;
}

// Code page 1252 at 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High{0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                              0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

FontChoice find_font(const std::string& face, int weight) {
  Match m = match_font(face, weight);
  if (!same_name(m.family, face)) {
    for (const Substitute& s : MetricSubstitutes) {
      if (!same_name(face, s.face)) continue;
      Match stand_in = match_font(s.stand_in, weight);
      if (same_name(stand_in.family, s.stand_in)) m = stand_in;
    }
  }
  // Bold is imitated only if 600 or more was asked for and the font found is lighter than
  // demibold; a real bold face is left alone.
  return {m.file, m.index, m.family, weight >= 600 && m.weight < FC_WEIGHT_DEMIBOLD};
}

// Gives one code point per byte and cannot fail; the five bytes the code page leaves undefined
// become U+FFFD. The loop variable is unsigned so that bytes from 0x80 up do not turn negative.
void append_windows_text(std::u32string& out, std::string_view text) {
  for (unsigned char c : text) out.push_back(c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c);
}

std::u32string from_windows_text(std::string_view text) {
  std::u32string out;
  append_windows_text(out, text);
  return out;
}

// Bad input does not stop the decoding: the byte at fault becomes U+FFFD and reading goes on at
// the next one.
std::u32string from_utf8(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A stray
    // continuation byte gives -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, before the loop below would read
    // past it.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. E2 82 AC starts with 2, becomes 0x82 with the
    // second byte and 0x20AC with the third.
    char32_t code = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      ok = ok && (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    out.push_back(ok ? code : 0xFFFD);
    // After a broken sequence only the lead byte is skipped, since the next byte may start a
    // character of its own.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

// Text that decodes as UTF-8 is returned as it stands; a single U+FFFD makes the whole text count
// as Windows text. In "P\xE9dale" the E9 wants two continuation bytes, but d is none.
std::string utf8_of_either(std::string_view text) {
  const std::u32string read = from_utf8(text);
  if (std::find(read.begin(), read.end(), U'\uFFFD') == read.end()) return std::string(text);
  std::string out;
  for (const char32_t c : from_windows_text(text)) {  // code page 1252 reaches no further than U+FFFD
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// An opened font and its cell measures. It closes the font itself, so it must be destroyed before
// the FreeType library.
struct TextRenderer::Face {
  FT_Face face = nullptr;
  bool embolden = false;
  int cell_units = 0;  // ascent + descent, font units (the Windows cell)
  int ascent_units = 0;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

TextRenderer::TextRenderer() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw DrawError("text: FreeType cannot start");
  library_ = library;
}

TextRenderer::~TextRenderer() {
  // Glyph keys hold addresses of faces, so they go first; the faces must be closed while the
  // library still exists.
  glyphs_.clear();
  faces_.clear();
  FT_Done_FreeType(static_cast<FT_Library>(library_));
}

TextRenderer::Face& TextRenderer::face(const std::string& name, int weight) {
  auto& slot = faces_[{name, weight}];
  if (slot) return *slot;
  const FontChoice choice = find_font(name, weight);
  auto f = std::make_unique<Face>();
  if (choice.file.empty() ||
      FT_New_Face(static_cast<FT_Library>(library_), choice.file.c_str(), choice.index, &f->face) != 0) {
    // Removes the empty slot made by the lookup above, so a later call tries again. The slot
    // reference is dead after this, hence the throw at once.
    faces_.erase({name, weight});
    throw DrawError("text: no font for \"" + name + "\"");
  }
  f->embolden = choice.embolden;
  // Windows takes its cell from these two OS/2 values. Without them the font's general ascender
  // and descender serve; the descender is normally negative, so subtracting it adds its depth.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    f->ascent_units = os2->usWinAscent;
    f->cell_units = os2->usWinAscent + os2->usWinDescent;
  } else {
    f->ascent_units = f->face->ascender;
    f->cell_units = std::max(1, f->face->ascender - f->face->descender);
  }
  // Stored only when complete, so the cache holds no half-made face.
  slot = std::move(f);
  return *slot;
}

// A character that cannot be loaded is remembered as an empty glyph with no advance, so it draws
// nothing and is not tried again.
const TextRenderer::Glyph& TextRenderer::glyph(Face& f, int size, char32_t code) {
  auto key = std::make_tuple(static_cast<const Face*>(&f), size, code);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  Glyph g;
  // At 72 dots per inch a point is a pixel, so size is the em height in 64ths of a pixel. The font
  // object holds one size at a time, so it is set before each load.
  FT_Set_Char_Size(f.face, 0, size, 72, 72);
  if (FT_Load_Char(f.face, code, FT_LOAD_DEFAULT) == 0) {
    FT_GlyphSlot slot = f.face->glyph;
    // Must come before rendering, as it thickens the outline; it widens the advance as well.
    if (f.embolden) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
      for (int y = 0; y < g.rows; ++y) {
        // Rows in FreeType's bitmap may be padded, so they are copied one by one into a buffer
        // without gaps.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::copy(src, src + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
      }
    }
    g.advance = static_cast<int>(slot->advance.x);
  }
  return glyphs_.emplace(key, std::move(g)).first->second;
}

// Converts a cell height in pixels to an em size in 64ths. With 2048 units per em and a cell of
// 2560 units, a 20-pixel cell gives 64 * 20 * 2048 / 2560 = 1024, an em of 16 pixels.
int TextRenderer::char_size(const Face& f, int cell) {
  return static_cast<int>(std::lround(64.0 * cell * f.face->units_per_EM / f.cell_units));
}

int TextRenderer::line_width(Face& f, int size, std::u32string_view line) {
  int width26 = 0;
  for (char32_t c : line) width26 += c == U'\r' || c == U'\n' ? 0 : glyph(f, size, c).advance;
  // Rounded once, after summing: three advances of 474 make 1422, or 22 pixels, where rounding
  // each would give 21.
  return (width26 + 32) >> 6;
}

int TextRenderer::width(std::u32string_view line, const TextStyle& style, int cell) {
  // Returns before a font is looked up, so an empty cell cannot throw for a missing font.
  if (cell <= 0) return 0;
  Face& f = face(style.face, style.weight);
  return line_width(f, char_size(f, cell), line);
}

void TextRenderer::draw(RgbaImage& target, const TextBox& box, std::u32string_view text, const TextStyle& style) {
  TextBox clip{0, 0, target.width, target.height};
  // Without clipping to the box the text may leave it, but never the picture.
  if (!(style.format & TextNoClip)) {
    const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
    const int x1 = std::min(target.width, box.x + box.width), y1 = std::min(target.height, box.y + box.height);
    clip = {x0, y0, x1 - x0, y1 - y0};
  }
  // Done before the checks for empty text, so an empty field still gets its ground; the fill keeps
  // to the box even when the text need not.
  if (style.fill_back) {
    const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
    const int x1 = std::min(target.width, box.x + box.width), y1 = std::min(target.height, box.y + box.height);
    for (int y = y0; y < y1; ++y)
      std::fill(target.row(y) + x0, target.row(y) + std::max(x0, x1), style.back | 0xFF000000u);
  }
  if (text.empty() || clip.width <= 0 || clip.height <= 0) return;

  Face& f = face(style.face, style.weight);
  const int cell = style.cell_height > 0 ? style.cell_height : box.height;
  if (cell <= 0) return;
  const int size = char_size(f, cell);
  // The ascent is scaled like the cell, so the baseline falls at the same share of the cell at any
  // size.
  const int ascent = static_cast<int>(std::lround(static_cast<double>(f.ascent_units) * cell / f.cell_units));

  int top = box.y;
  // Vertical alignment counts for single lines only, and bottom wins over centre. A 20-pixel cell
  // centred in a 26-pixel box starts 3 pixels down.
  if (style.format & TextSingleLine) {
    if (style.format & TextBottom) {
      top = box.y + box.height - cell;
    } else if (style.format & TextVerticalCentre) {
      top = box.y + (box.height - cell) / 2;
    }
  }
  const std::uint32_t cr = red_of(style.colour), cg = green_of(style.colour), cb = blue_of(style.colour);
  // One line in single-line mode (line breaks dropped), else a line per line feed.
  const bool single = style.format & TextSingleLine;
  auto is_break = [](char32_t c) { return c == U'\r' || c == U'\n'; };
  // The end itself is a valid start, so text ending in a line feed gets a last, empty line; start
  // then moves past the end and the loop stops.
  for (size_t start = 0; start <= text.size();) {
    const size_t stop = single ? text.size() : std::min(text.size(), text.find(U'\n', start));
    const std::u32string_view line = text.substr(start, stop - start);
    start = stop + 1;
    const int width = line_width(f, size, line);
    int left = box.x;
    if (style.format & TextCentre) {
      // Text wider than the box gives a start left of it, so both ends are cut evenly when
      // clipping.
      left = box.x + (box.width - width) / 2;
    } else if (style.format & TextRight) {
      left = box.x + box.width - width;
    }
    const int baseline = top + ascent;
    int pen26 = 0;
    for (char32_t c : line) {
      if (is_break(c)) continue;
      const Glyph& g = glyph(f, size, c);
      // Each position is rounded from the exact running sum, so errors do not build up along the
      // line. The glyph's top is measured upward from the baseline, hence the subtraction.
      const int gx = left + ((pen26 + 32) >> 6) + g.left, gy = baseline - g.top;
      pen26 += g.advance;
      for (int y = std::max(gy, clip.y); y < std::min(gy + g.rows, clip.y + clip.height); ++y) {
        Rgba* dst = target.row(y);
        const std::uint8_t* cov = g.coverage.data() + static_cast<size_t>(y - gy) * g.width;
        for (int x = std::max(gx, clip.x); x < std::min(gx + g.width, clip.x + clip.width); ++x) {
          const std::uint32_t a = cov[x - gx];
          if (a == 0) continue;
          const Rgba d = dst[x];
          // Weighs text colour against ground by coverage, rounding to nearest: 255 over 0 at
          // coverage 128 gives 128, and full coverage gives the text colour exactly.
          auto mix = [a](std::uint32_t fg, std::uint32_t bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
          dst[x] = rgba(mix(cr, red_of(d)), mix(cg, green_of(d)), mix(cb, blue_of(d)));
        }
      }
    }
    top += cell;
  }
}

}  // namespace panelsim
