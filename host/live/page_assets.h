// The page and its script and style, built into the program (see embed_assets.cmake).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panelsim {

struct PageAsset {
  std::string path;  // "/index.html"
  std::string_view bytes;
};

const std::vector<PageAsset>& page_assets();

// The MIME type for an asset's path, by its extension.
std::string asset_type(const std::string& path);

}  // namespace panelsim
