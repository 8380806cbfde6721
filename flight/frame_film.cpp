/*
 * Turns a sequence of PNG frames into lossless WebP pictures, most of the saving coming from
 * storing just what changed since the frame before. The frames are split into runs of KeyEvery,
 * each starting with a whole picture, so a run can be encoded without the others. Threads take
 * runs from a shared counter and write to separate slots of the result, which is sized beforehand
 * and needs no lock. The first failure caught is kept and rethrown once all threads have ended.
 */
#include "frame_film.h"

#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace flight {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // bytes R, G, B, A
  bool opaque() const {
    // The top byte is alpha because the bytes R, G, B, A are read as a little-endian number.
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 255; });
  }
};

Picture read_png(const std::filesystem::path& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  Picture p;
  // libpng needs the struct zeroed and its version set before this call. The later row stride of 0
  // means rows packed without gaps, which matches the size of `pixels`.
  if (png_image_begin_read_from_file(&png, path.c_str())) {
    png.format = PNG_FORMAT_RGBA;
    p.width = static_cast<int>(png.width);
    p.height = static_cast<int>(png.height);
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    if (png_image_finish_read(&png, nullptr, p.pixels.data(), 0, nullptr)) return p;
  }
  const std::string why = png.message;
  png_image_free(&png);
  throw std::runtime_error(path.string() + ": cannot read it as PNG (" + why + ")");
}

// Lossless, and quick: the lightest method already finds the runs a patch is made of.
std::string encode_webp(const std::uint32_t* pixels, int width, int height, int stride) {
  // `stride` is in pixels and becomes bytes on import. use_argb keeps the picture in RGB;
  // converting to YUV would lose colour. In lossless mode quality sets the effort spent, not the
  // fidelity.
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) throw std::runtime_error("libwebp: wrong version");
  config.lossless = 1;
  config.method = 1;
  config.quality = 0;
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = WebPPictureImportRGBA(&picture, reinterpret_cast<const std::uint8_t*>(pixels), stride * 4) &&
                  WebPEncode(&config, &picture);
  // The bytes are copied out before the writer is cleared, and `ok` is tested after both frees, so
  // a failure leaks nothing.
  std::string bytes(reinterpret_cast<const char*>(writer.mem), writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
  if (!ok) throw std::runtime_error("libwebp: cannot encode a frame");
  return bytes;
}

FilmFrame key_frame(const Picture& now) {
  return {true, 0, 0, encode_webp(now.pixels.data(), now.width, now.height, now.width)};
}

// The pixels that differ from `before`, in the box around them; the rest left transparent.
FilmFrame patch(const Picture& before, const Picture& now) {
  // The box starts inside out and grows with each differing pixel. Differences at (10, 5) and (14,
  // 7) give x0 = 10, y0 = 5, w = 5, h = 3. If none is found x1 stays -1, and the frame returned
  // has no picture.
  int x0 = now.width, y0 = now.height, x1 = -1, y1 = -1;
  for (int y = 0; y < now.height; ++y) {
    const std::uint32_t *a = &before.pixels[static_cast<std::size_t>(y) * now.width],
                        *b = &now.pixels[static_cast<std::size_t>(y) * now.width];
    for (int x = 0; x < now.width; ++x) {
      if (a[x] == b[x]) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y + y0) * now.width + (x + x0);
      if (before.pixels[at] != now.pixels[at]) pixels[static_cast<std::size_t>(y) * w + x] = now.pixels[at];
    }
  }
  return {false, x0, y0, encode_webp(pixels.data(), w, h, w)};
}

}  // namespace

Film make_film(const std::vector<std::filesystem::path>& pngs) {
  Film film;
  film.frames.resize(pngs.size());
  if (pngs.empty()) return film;
  {
    // The first frame is decoded here for its size alone, which the jobs compare against; its own
    // run decodes it again.
    const Picture first = read_png(pngs[0]);
    film.width = first.width;
    film.height = first.height;
  }
  // Runs of frames from one key to the next are independent: one run per job.
  const std::size_t runs = (pngs.size() + KeyEvery - 1) / KeyEvery;
  std::atomic<std::size_t> next_run = 0;
  std::mutex failure_lock;
  std::exception_ptr failure;
  auto work = [&] {
    // The atomic increment gives each run to exactly one thread.
    for (std::size_t run; (run = next_run++) < runs;) {
      try {
        // Empty at the start of a run, which is fine because the first frame is stored whole and
        // never compared with it.
        Picture before;
        for (std::size_t i = run * KeyEvery; i < std::min(pngs.size(), (run + 1) * KeyEvery); ++i) {
          Picture now = read_png(pngs[i]);
          if (now.width != film.width || now.height != film.height) {
            throw std::runtime_error(pngs[i].string() + ": " + std::to_string(now.width) + " x " +
                                     std::to_string(now.height) + ", unlike the first frame's " +
                                     std::to_string(film.width) + " x " + std::to_string(film.height));
          }
          // A see-through pixel would blend with the frame under it: such a frame is whole.
          const bool whole = i == run * KeyEvery || !now.opaque();
          film.frames[i] = whole ? key_frame(now) : patch(before, now);
          before = std::move(now);
        }
      } catch (...) {
        const std::lock_guard lock(failure_lock);
        // A failure ends its own run while the others carry on. With several, the one caught first
        // is reported, not necessarily the earliest frame.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0, hence the lower bound of 1. `runs` is at least 1 here
  // because an empty list has already returned, so the bounds are in order.
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min<std::size_t>(runs, 8));
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread does a share of the work itself.
  for (std::size_t i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // Rethrown after the joins, since destroying a thread that is still joinable would terminate the
  // program.
  if (failure) std::rethrow_exception(failure);
  return film;
}

}  // namespace flight
