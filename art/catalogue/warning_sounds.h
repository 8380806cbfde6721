// The three GPWS voice calls of the sound boxes, spoken by espeak-ng and resampled by sox to
// 8-bit unsigned mono at 11025 samples a second, then trimmed and padded to an exact length.
// The synthesiser's output may change between versions, so these files are not reproducible
// byte for byte; only their format and length are fixed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace catalogue_art {

struct WarningCall {
  std::string words;
  std::size_t data_size;  // bytes of sound data, one byte a sample
};

std::vector<std::uint8_t> speak_warning(const WarningCall& call);

// A RIFF WAVE file of exactly a 16-byte "fmt " chunk (PCM, mono, 11025 Hz, 8 bits) and "data".
std::vector<std::uint8_t> wave_file(const std::vector<std::uint8_t>& samples);

}  // namespace catalogue_art
