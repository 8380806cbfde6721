/*
 * Serves decoded images, textures and window runs by bitmap id. Each request fetches the resource
 * bytes again and compares them with the kept copy, so a hit costs a comparison and changed bytes
 * a new decode. Textures and window runs are made from the entry's image on first request.
 */
#include "draw/bitmap_cache.h"

#include <algorithm>
#include <string>

namespace panelsim {

BitmapCache::Entry& BitmapCache::entry(const BitmapSource& source, std::int32_t id) {
  const std::span<const std::uint8_t> bytes = source ? source(id) : std::span<const std::uint8_t>{};
  if (bytes.empty()) throw DrawError("bitmap " + std::to_string(id) + ": not in the module");
  auto found = entries_.find(id);
  if (found != entries_.end() && std::ranges::equal(found->second.bytes, bytes)) return found->second;
  Entry fresh;
  fresh.bytes.assign(bytes.begin(), bytes.end());
  try {
    fresh.image = decode_dib(bytes);
  } catch (const BitmapError& e) {
    throw DrawError("bitmap " + std::to_string(id) + ": " + e.what());
  }
  // Reached only after a successful decode, so a failure leaves the old entry. Replacing one frees
  // its textures and window runs.
  return entries_.insert_or_assign(id, std::move(fresh)).first->second;
}

const PaletteImage& BitmapCache::image(const BitmapSource& source, std::int32_t id) { return entry(source, id).image; }

const Texture& BitmapCache::texture(const BitmapSource& source, std::int32_t id, bool keyed, int brightness256) {
  Entry& e = entry(source, id);
  const int k = keyed ? 1 : 0;
  // A new brightness frees the texture returned earlier for this id and keying.
  if (!e.textures[k] || e.brightness[k] != brightness256) {
    e.textures[k] = std::make_unique<Texture>(make_texture(e.image, keyed, brightness256));
    e.brightness[k] = brightness256;
  }
  return *e.textures[k];
}

const WindowRuns& BitmapCache::window(const BitmapSource& source, std::int32_t id) {
  Entry& e = entry(source, id);
  if (!e.window) e.window = std::make_unique<WindowRuns>(window_runs(e.image));
  return *e.window;
}

}  // namespace panelsim
