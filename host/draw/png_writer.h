// PNG output of an RGBA image, to a file or to memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/rgba_image.h"

namespace panelsim {

class OutputFile;

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How hard deflate works (libdeflate; the file is a standard PNG whatever the level).
enum class PngCompression {
  Fast,     // level 1: live frames, where every millisecond counts
  Default,  // level 3: files kept on disc (frames, sheets)
};

// Every pixel reads back exactly as given; an image without transparency is stored as RGB.
std::vector<std::uint8_t> encode_png(const RgbaImage& image, PngCompression compression = PngCompression::Default);

// Throws PngError naming the file and the fault.
void write_png(const std::string& path, const RgbaImage& image, PngCompression compression = PngCompression::Default);
// Encoded bytes as the whole file (core/output_file.h); throws PngError as write_png does.
void write_png_file(const std::string& path, const std::vector<std::uint8_t>& png);

// A big picture encoded a band of rows at a time while the rest of it is still being drawn (the
// contact sheet, whose rows of cells fill in turn): bands are encoded in any order, several
// threads at once, and written to the file in their order as soon as the bands before them are,
// each as a chunk of one standard PNG. Its pixels read back as encode_png's do; the bytes differ.
// The file is put in place whole by finish, as write_png_file would (core/output_file.h).
class BandedPng {
 public:
  // Band i holds rows first_rows[i] to first_rows[i + 1] - 1 (the last to the end); the first
  // starts at row 0.
  BandedPng(int width, int height, std::vector<int> first_rows, std::string path);
  ~BandedPng();  // a file not finished is removed
  BandedPng(const BandedPng&) = delete;
  BandedPng& operator=(const BandedPng&) = delete;

  // Band `band`, given as a picture of its own rows (width x the band's height). A band with a
  // pixel that is not opaque makes the picture one to encode whole (write_png) instead, and the
  // file is not put in place. Throws PngError "PATH: reason".
  void encode(std::size_t band, const RgbaImage& rows);
  bool done(std::size_t band) const;
  bool translucent() const { return translucent_; }
  // Ends the file and puts it in place, once every band is encoded and none was translucent.
  // Throws PngError "PATH: reason".
  void finish();

 private:
  struct Band {
    std::vector<std::uint8_t> deflated;  // raw deflate, ending on a byte boundary; freed once written
    std::uint32_t adler = 1;
    std::size_t raw_size = 0;
    bool done = false;
  };
  // Under mutex_: each throws PngError "PATH: reason".
  void write_bands_in_turn();
  void open();
  void write_chunk(const char type[5], std::span<const std::uint8_t> data);
  void write(const std::vector<std::uint8_t>& bytes);

  int width_, height_;
  std::vector<int> first_rows_;
  std::string path_;
  std::vector<Band> bands_;
  std::atomic<bool> translucent_{false};  // a band has a pixel that is not opaque: encoded whole
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<std::FILE, CloseFile> out_;  // closed before file_ removes what finish did not put in place
  mutable std::mutex mutex_;
  std::size_t next_to_write_ = 0;
  unsigned long adler_ = 1;  // of the bands written so far
};

}  // namespace panelsim
