/*
 * Turns a panel's bytes into 8-bit text and back, with the leading mark deciding the form.
 * decode_text() strips the mark and returns the form beside the text; encode_text() needs that
 * same form to put the mark back. Only UTF-16 is converted, through the two helpers here; the
 * other forms are copied byte for byte.
 */
#include "text_encoding.h"

#include <cstdint>

#include "panel_cfg/panel_text.h"

namespace pack_setup {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";

// Low byte first; the unit must fit in 16 bits, so larger code points are split before the call.
void append_utf16le(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

std::optional<std::string> utf16le_to_utf8(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() / 2);
  const auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const std::uint32_t u = unit(i);
    // A low half with no high half before it.
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return std::nullopt;
      const std::uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      panelsim::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else {
      panelsim::append_utf8(out, u);
    }
  }
  return out;
}

// The text came from utf16le_to_utf8 plus ASCII lines, so it is well-formed UTF-8.
std::string utf8_to_utf16le(std::string_view text) {
  std::string out;
  // An upper bound: no UTF-8 byte grows to more than two bytes of UTF-16.
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[k])); };
    const std::uint32_t lead = byte(i);
    std::uint32_t c = lead;
    std::size_t length = 1;
    // Largest lead first, since a four-byte lead also passes the lower tests.
    if (lead >= 0xF0) {
      length = 4;
      c = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xC0) {
      length = 2;
      c = lead & 0x1F;
    }
    // Each further byte adds six bits; the size check keeps a cut-off sequence from reading past
    // the end.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (byte(i + k) & 0x3F);
    i += length;
    if (c >= 0x10000) {
      append_utf16le(out, 0xD800 + ((c - 0x10000) >> 10));
      append_utf16le(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      append_utf16le(out, c);
    }
  }
  return out;
}

}  // namespace

std::optional<DecodedText> decode_text(std::string_view bytes) {
  if (bytes.starts_with(Utf8Mark)) return DecodedText{TextEncoding::Utf8Marked, std::string(bytes.substr(3))};
  if (bytes.starts_with(Utf16LeMark)) {
    // The one branch that can fail.
    auto text = utf16le_to_utf8(bytes.substr(2));
    if (!text) return std::nullopt;
    return DecodedText{TextEncoding::Utf16Le, std::move(*text)};
  }
  return DecodedText{TextEncoding::Bytes, std::string(bytes)};
}

std::string encode_text(TextEncoding encoding, std::string_view text) {
  switch (encoding) {
    case TextEncoding::Utf8Marked:
      return std::string(Utf8Mark) + std::string(text);
    case TextEncoding::Utf16Le:
      return std::string(Utf16LeMark) + utf8_to_utf16le(text);
    case TextEncoding::Bytes:
      break;
  }
  return std::string(text);
}

}  // namespace pack_setup
