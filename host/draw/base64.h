// Bytes as base64 text on one line, for pictures carried in web pages: data URIs and the live
// page's event lines.
#pragma once

#include <string>
#include <string_view>

namespace panelsim {

std::string base64(std::string_view bytes);

}  // namespace panelsim
