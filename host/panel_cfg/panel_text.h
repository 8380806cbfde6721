// The text rules of a panel.cfg line, in one place for the reader, the file search and the
// setup helper's writer: names compared in lower case, blanks trimmed, a `//` or `;` comment
// cut off, and the number of a "window00" or "gauge00" name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace panelsim {

std::string lower(std::string_view s);
std::string_view trim(std::string_view s);
// Everything before a `//` or `;` comment.
std::string_view uncommented(std::string_view line);
// "name" followed by up to three decimal digits (key_lower in lower case): the number, or
// nullopt (also above max).
std::optional<int> numbered(std::string_view key_lower, std::string_view name, int max);
void append_utf8(std::string& out, char32_t c);
// A file saved as UTF-16 (Notepad's "Unicode", with its byte-order mark) as UTF-8; nullopt for
// any other file.
std::optional<std::string> utf8_of_utf16(std::string_view bytes);

}  // namespace panelsim
