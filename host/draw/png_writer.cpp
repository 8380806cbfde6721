#include "draw/png_writer.h"

#include <emmintrin.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/output_file.h"

namespace panelsim {
namespace {

// Panel pictures are anti-aliased drawings whose rows filter badly: rows go unfiltered, and a
// light deflate level is both fast and smaller than libpng's defaults.
int deflate_level(PngCompression compression) { return compression == PngCompression::Fast ? 1 : 3; }

constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t ColourRgb = 2, ColourRgba = 6;
constexpr std::uint8_t FilterNone = 0;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Ends the chunk whose type stands at out[type_at], its data after it: fills in its length and
// appends its CRC.
void close_chunk(std::vector<std::uint8_t>& out, std::size_t type_at) {
  const std::size_t length = out.size() - type_at - 4;
  for (int i = 0; i < 4; ++i) out[type_at - 4 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  put_u32(out, libdeflate_crc32(0, out.data() + type_at, out.size() - type_at));
}

std::size_t open_chunk(std::vector<std::uint8_t>& out, const char type[5]) {
  put_u32(out, 0);  // the length, filled in by close_chunk
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  return type_at;
}

// The scanlines of rows first_row to end_row - 1 as PNG stores them, into `rows`: a filter
// byte, then each pixel's R, G, B, A.
void rgba_scanlines(const RgbaImage& image, int first_row, int end_row, std::vector<std::uint8_t>& rows) {
  const std::size_t stride = 1 + 4 * static_cast<std::size_t>(image.width);
  rows.resize(stride * static_cast<std::size_t>(end_row - first_row));
  for (int y = first_row; y < end_row; ++y) {
    std::uint8_t* line = rows.data() + stride * static_cast<std::size_t>(y - first_row);
    *line++ = FilterNone;
    std::memcpy(line, image.row(y), 4 * static_cast<std::size_t>(image.width));  // already R, G, B, A in memory
  }
}

static_assert(std::endian::native == std::endian::little, "a pixel's R, G, B, A are its bytes from the lowest");

// The same with R, G, B only, as long as every pixel is opaque: false at the first that is not
// (the rows then hold nothing useful). Four pixels at a time: each pair packed into the low six
// bytes of an 8-byte lane, the lanes stored six bytes apart (the two above each are overwritten
// by what follows).
bool rgb_scanlines(const RgbaImage& image, int first_row, int end_row, std::vector<std::uint8_t>& rows) {
  const std::size_t stride = 1 + 3 * static_cast<std::size_t>(image.width);
  const std::size_t size = stride * static_cast<std::size_t>(end_row - first_row);
  rows.resize(size + 2);  // room for the last lane's two spare bytes
  const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i low = _mm_set1_epi64x(0xFFFFFF), high = _mm_set1_epi64x(0xFFFFFF000000);
  for (int y = first_row; y < end_row; ++y) {
    std::uint8_t* line = rows.data() + stride * static_cast<std::size_t>(y - first_row);
    *line++ = FilterNone;
    const Rgba* pixel = image.row(y);
    int x = 0;
    for (; x + 4 <= image.width; x += 4, line += 12) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + x));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, alphas), alphas)) != 0xFFFF) return false;
      const __m128i packed = _mm_or_si128(_mm_and_si128(four, low), _mm_and_si128(_mm_srli_epi64(four, 8), high));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(line), packed);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(line + 6), _mm_srli_si128(packed, 8));
    }
    for (; x < image.width; ++x, line += 3) {
      if (alpha_of(pixel[x]) != 255) return false;
      line[0] = static_cast<std::uint8_t>(red_of(pixel[x]));
      line[1] = static_cast<std::uint8_t>(green_of(pixel[x]));
      line[2] = static_cast<std::uint8_t>(blue_of(pixel[x]));
    }
  }
  rows.resize(size);
  return true;
}

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per level and thread, made once: making one costs more than a small picture.
libdeflate_compressor* compressor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> made[2];
  auto& slot = made[level == 1 ? 0 : 1];
  if (!slot) slot.reset(libdeflate_alloc_compressor(level));
  if (!slot) throw PngError("out of memory");
  return slot.get();
}

// Signature and header; the image data follows.
std::vector<std::uint8_t> png_start(int width, int height, bool rgb, std::size_t data_size) {
  std::vector<std::uint8_t> out(Signature.begin(), Signature.end());
  out.reserve(out.size() + 25 + 12 + data_size + 12);
  const std::size_t chunk = open_chunk(out, "IHDR");
  put_u32(out, static_cast<std::uint32_t>(width));
  put_u32(out, static_cast<std::uint32_t>(height));
  out.insert(out.end(), {8, rgb ? ColourRgb : ColourRgba, 0, 0, 0});  // 8 bits, deflate, no filter method, no interlace
  close_chunk(out, chunk);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const RgbaImage& image, PngCompression compression) {
  if (image.width <= 0 || image.height <= 0) throw PngError("empty image");
  // Kept by the thread between pictures: a replay encodes hundreds of the same size, and fresh
  // buffers cost as much again in zeroed pages.
  thread_local std::vector<std::uint8_t> rows, packed;
  const bool rgb = rgb_scanlines(image, 0, image.height, rows);  // RGB when nothing shows through
  if (!rgb) rgba_scanlines(image, 0, image.height, rows);
  libdeflate_compressor* deflate = compressor(deflate_level(compression));
  const std::size_t bound = libdeflate_zlib_compress_bound(deflate, rows.size());
  if (packed.size() < bound) packed.resize(bound);
  const std::size_t size = libdeflate_zlib_compress(deflate, rows.data(), rows.size(), packed.data(), bound);
  if (size == 0) throw PngError("the picture did not compress");  // cannot happen within the bound

  std::vector<std::uint8_t> out = png_start(image.width, image.height, rgb, size);
  const std::size_t chunk = open_chunk(out, "IDAT");
  out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  close_chunk(out, chunk);
  close_chunk(out, open_chunk(out, "IEND"));
  return out;
}

void write_png(const std::string& path, const RgbaImage& image, PngCompression compression) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(image, compression);
  } catch (const PngError& e) {
    throw PngError(path + ": " + e.what());
  }
  write_png_file(path, bytes);
}

void write_png_file(const std::string& path, const std::vector<std::uint8_t>& png) {
  // Whole or not at all; the system's reason, as a person can act on it ("No such file or directory").
  try {
    write_whole_file(path, {reinterpret_cast<const char*>(png.data()), png.size()});
  } catch (const std::runtime_error& e) {
    throw PngError(e.what());
  }
}

namespace {

// Bands go through zlib, which can end a stretch of deflate data on a byte boundary without
// ending the stream (a sync flush), so that stretches made apart join into one stream.
constexpr int BandLevel = 1;                                      // the sheet is mostly flat ground
constexpr std::array<std::uint8_t, 2> ZlibHeader = {0x78, 0x01};  // deflate, 32 KiB window, fastest
constexpr std::array<std::uint8_t, 2> FinalEmptyBlock = {0x03, 0x00};

// One raw deflate stream per thread, made once and reset for each stretch: making one takes a
// quarter of a megabyte of fresh pages, as many as the stretch itself.
class StretchStream {
 public:
  ~StretchStream() {
    if (made_) deflateEnd(&z_);
  }
  z_stream& fresh() {
    if (made_) {
      deflateReset(&z_);
    } else {
      if (deflateInit2(&z_, BandLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw PngError("out of memory");
      made_ = true;
    }
    return z_;
  }

 private:
  z_stream z_{};
  bool made_ = false;
};

void deflate_stretch(const std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& deflated) {
  thread_local StretchStream stream;
  thread_local std::vector<std::uint8_t> out;  // kept, as encode_png keeps its buffers
  z_stream& z = stream.fresh();
  const std::size_t room = deflateBound(&z, static_cast<uLong>(raw.size())) + 64;
  if (out.size() < room) out.resize(room);
  z.next_in = const_cast<Bytef*>(raw.data());  // zlib's interface is not const; it only reads
  z.avail_in = static_cast<uInt>(raw.size());
  int status;
  do {  // called again for as long as it fills what room it has
    if (z.total_out == out.size()) out.resize(out.size() * 2);
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    status = deflate(&z, Z_SYNC_FLUSH);
  } while (status == Z_OK && z.avail_out == 0);
  if (z.avail_in != 0 || (status != Z_OK && status != Z_BUF_ERROR)) throw PngError("the picture did not compress");
  deflated.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(z.total_out));
}

}  // namespace

BandedPng::BandedPng(int width, int height, std::vector<int> first_rows, std::string path)
    : width_(width), height_(height), first_rows_(std::move(first_rows)), path_(std::move(path)) {
  if (first_rows_.empty()) first_rows_.push_back(0);
  bands_.resize(first_rows_.size());
}

// Made with the first band written, so that a fault of what is drawn before it comes first.
void BandedPng::open() {
  if (width_ <= 0 || height_ <= 0) throw PngError(path_ + ": empty image");
  try {
    file_ = std::make_unique<OutputFile>(path_);
  } catch (const std::runtime_error& e) {
    throw PngError(e.what());
  }
  // The file is new and empty: opened without truncating it (see write_whole_file).
  out_.reset(std::fopen(file_->temp_path().c_str(), "r+b"));
  if (!out_) throw PngError(path_ + ": cannot write: " + std::strerror(errno));
  std::vector<std::uint8_t> start = png_start(width_, height_, true, 0);
  const std::size_t chunk = open_chunk(start, "IDAT");
  start.insert(start.end(), ZlibHeader.begin(), ZlibHeader.end());
  close_chunk(start, chunk);
  write(start);
}

BandedPng::~BandedPng() = default;

bool BandedPng::done(std::size_t band) const {
  const std::lock_guard lock(mutex_);
  return bands_.at(band).done;
}

void BandedPng::encode(std::size_t band, const RgbaImage& rows) {
  const int first = first_rows_.at(band);
  const int end = band + 1 < first_rows_.size() ? first_rows_[band + 1] : height_;
  if (rows.width != width_ || rows.height != end - first) throw std::invalid_argument("not the band's rows");
  if (translucent_) return;
  thread_local std::vector<std::uint8_t> raw;
  if (!rgb_scanlines(rows, 0, rows.height, raw)) {
    translucent_ = true;
    return;
  }
  Band encoded;
  deflate_stretch(raw, encoded.deflated);
  encoded.adler = libdeflate_adler32(1, raw.data(), raw.size());  // libdeflate's is the faster; zlib joins them
  encoded.raw_size = raw.size();
  encoded.done = true;
  const std::lock_guard lock(mutex_);
  bands_[band] = std::move(encoded);
  write_bands_in_turn();
}

// Each band written as it comes to its turn, as a chunk of its own, and let go.
void BandedPng::write_bands_in_turn() {
  while (!translucent_ && next_to_write_ < bands_.size() && bands_[next_to_write_].done) {
    if (!out_) open();
    Band& b = bands_[next_to_write_];
    write_chunk("IDAT", b.deflated);
    adler_ = adler32_combine(adler_, b.adler, static_cast<z_off_t>(b.raw_size));
    b.deflated = {};
    ++next_to_write_;
  }
}

void BandedPng::write_chunk(const char type[5], std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> chunk;
  chunk.reserve(data.size() + 12);
  const std::size_t type_at = open_chunk(chunk, type);
  chunk.insert(chunk.end(), data.begin(), data.end());
  close_chunk(chunk, type_at);
  write(chunk);
}

void BandedPng::write(const std::vector<std::uint8_t>& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_.get()) != bytes.size())
    throw PngError(path_ + ": cannot write: " + std::strerror(errno));
}

void BandedPng::finish() {
  const std::lock_guard lock(mutex_);
  if (translucent_ || next_to_write_ != bands_.size()) throw std::logic_error("a band not encoded");
  std::vector<std::uint8_t> end(FinalEmptyBlock.begin(), FinalEmptyBlock.end());
  put_u32(end, static_cast<std::uint32_t>(adler_));
  write_chunk("IDAT", end);
  write_chunk("IEND", {});
  const int closed = std::fclose(out_.release());
  if (closed != 0) throw PngError(path_ + ": cannot write: " + std::strerror(errno));
  try {
    file_->commit();
  } catch (const std::runtime_error& e) {
    throw PngError(e.what());
  }
}

}  // namespace panelsim
