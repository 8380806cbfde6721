/*
 * Has command-line tools speak a phrase, fits it into a fixed number of samples and wraps samples
 * as a WAV file. speak_warning makes a first pass at normal tempo and, if the voice is too long, a
 * second one sped up by the measured excess. Both passes use the same file names in one TempDir,
 * which is cleaned up when speak_warning ends, by return or by exception.
 */
#include "warning_sounds.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "little_endian.h"

namespace catalogue_art {
namespace {

using art::put16;
using art::put32;
using art::put_tag;

constexpr int SampleRate = 11025;
constexpr std::uint8_t Silence = 128;
constexpr int Quiet = 4;                       // samples this close to the centre count as silence
constexpr std::size_t Lead = SampleRate / 25;  // 40 ms before the voice starts

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/kestrava-media-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("cannot make a temporary folder");
    path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do
    // while another exception is in flight.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

// Speech as raw 8-bit samples, with the silence around it cut off. `tempo` > 1 speaks faster.
std::vector<std::uint8_t> spoken_samples(const TempDir& dir, const std::string& words, double tempo) {
  const std::string wav = dir.path() + "/say.wav", raw = dir.path() + "/say.raw";
  run("espeak-ng -v en-us -s 165 -p 28 -w '" + wav + "' '" + words + "'");
  std::string effects = " norm -1";
  if (tempo > 1.0) effects += " tempo -s " + std::to_string(tempo);
  // -D turns off dithering, which would add random noise to the samples.
  run("sox -D '" + wav + "' -t raw -r 11025 -e unsigned-integer -b 8 -c 1 '" + raw + "'" + effects);
  std::ifstream in(raw, std::ios::binary);
  std::vector<std::uint8_t> samples(std::istreambuf_iterator<char>(in), {});
  auto loud = [](std::uint8_t s) { return std::abs(s - Silence) > Quiet; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  // base() is the position after the last loud sample, so that sample is kept. If none is loud,
  // first is the end and last the beginning, which the check below catches.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  if (first >= last) throw std::runtime_error("the synthesiser said nothing for \"" + words + "\"");
  return {first, last};
}

}  // namespace

std::vector<std::uint8_t> speak_warning(const WarningCall& call) {
  TempDir dir;
  std::vector<std::uint8_t> voice = spoken_samples(dir, call.words, 1.0);
  // The subtraction is unsigned, so data_size must be at least 2 * 441 = 882. For 8184 the room is
  // 7302.
  const std::size_t room = call.data_size - 2 * Lead;
  // The 2 percent is slack: 8000 samples for a room of 7302 ask for a tempo of about 1.12.
  if (voice.size() > room) voice = spoken_samples(dir, call.words, 1.02 * voice.size() / room);
  // Cuts whatever still sticks out after the second pass; a shorter voice keeps its length.
  voice.resize(std::min(voice.size(), room), Silence);

  // Silence, with the voice after the lead-in (it fits: it was cut to the room left).
  std::vector<std::uint8_t> samples(call.data_size, Silence);
  std::copy(voice.begin(), voice.end(), samples.begin() + Lead);
  return samples;
}

std::vector<std::uint8_t> wave_file(const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint8_t> out;
  put_tag(out, "RIFF");
  // Counts the bytes after this field: 36 of header plus the samples, so 8220 for 8184.
  put32(out, static_cast<std::uint32_t>(36 + samples.size()));
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, SampleRate);
  put32(out, SampleRate);  // bytes a second
  put16(out, 1);           // block alignment
  put16(out, 8);           // bits a sample
  put_tag(out, "data");
  put32(out, static_cast<std::uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

}  // namespace catalogue_art
