// A panel.cfg's bytes as text. Panels come in the system's 8-bit code page (kept byte for byte:
// the edit adds only ASCII), in UTF-8 with its mark, or in UTF-16 little-endian with its mark
// (Notepad's "Unicode"). The edit works on 8-bit text; encode_text() gives the file's own form
// back, so every line the edit leaves alone keeps its exact bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pack_setup {

enum class TextEncoding { Bytes, Utf8Marked, Utf16Le };

struct DecodedText {
  TextEncoding encoding = TextEncoding::Bytes;
  std::string text;  // without the mark; UTF-16 as UTF-8
};

// nullopt when the file says UTF-16 but is not (an odd length, a lone surrogate).
std::optional<DecodedText> decode_text(std::string_view bytes);
std::string encode_text(TextEncoding encoding, std::string_view text);

}  // namespace pack_setup
