// The module checker over mutated record images: the test gauge's writable data (its records,
// lists and tables) is replaced by the input before each check, which must end in a verdict
// (a layout or a ModuleError), never in a crash or a read outside the module.
//
// An input is the data section's bytes with every pointer into the module written as its
// offset from the module's base, tagged in the top 16 bits, so that inputs stay meaningful
// wherever the loader puts the module. FUZZ_WRITE_SEED=FILE writes the module's own image.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/module_check.h"
#include "core/module_error.h"
#include "core/module_library.h"

namespace {

using namespace panelsim;

constexpr std::uint64_t Tag = 0xA5A5000000000000ULL;
constexpr std::uint64_t TagMask = 0xFFFF000000000000ULL;

struct Target {
  LoadedModule module{FUZZ_MODULE};
  Segment data;  // the module's largest writable data section
  std::vector<unsigned char> original;

  Target() {
    for (const Segment& s : module.image().segments()) {
      if (s.writable && s.content == Content::Data && s.end - s.begin > data.end - data.begin) data = s;
    }
    original.assign(reinterpret_cast<const unsigned char*>(data.begin),
                    reinterpret_cast<const unsigned char*>(data.end));
    check_module(module);  // the gauge as built is sound: the inputs start from a passing image
  }
  unsigned char* bytes() const { return reinterpret_cast<unsigned char*>(data.begin); }
};

Target& target() {
  static Target t;
  return t;
}

std::uint64_t word_at(const unsigned char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  return w;
}

void put_word(unsigned char* at, std::uint64_t w) { std::memcpy(at, &w, 8); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seed = std::getenv("FUZZ_WRITE_SEED");
  if (seed == nullptr) return 0;
  const Target& t = target();
  std::vector<unsigned char> image = t.original;
  const ModuleImage& m = t.module.image();
  for (std::size_t at = 0; at + 8 <= image.size(); at += 8) {
    const std::uint64_t w = word_at(&image[at]);
    if (w >= m.lowest() && w < m.highest()) put_word(&image[at], Tag | (w - m.base()));
  }
  std::ofstream(seed, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Target& t = target();
  unsigned char* records = t.bytes();
  const std::size_t n = std::min(size, t.original.size());
  std::memcpy(records, data, n);
  for (std::size_t at = 0; at + 8 <= n; at += 8) {
    const std::uint64_t w = word_at(records + at);
    if ((w & TagMask) == Tag) put_word(records + at, t.module.image().base() + (w & ~TagMask));
  }
  try {
    check_module(t.module);
  } catch (const ModuleError&) {
  }
  std::memcpy(records, t.original.data(), t.original.size());
  return 0;
}
