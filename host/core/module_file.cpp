#include "core/module_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#if !defined(_WIN32)
#include <elf.h>
#include <link.h>
#endif

namespace panelsim {
namespace {

// Header tables of a sound module hold a few dozen entries; a count past this is no module.
constexpr std::uint64_t MostTableEntries = 65536;
constexpr std::uint32_t MostSymbols = 1u << 24;
const char* const Unbounded = "its headers place data past the end of any file";

std::string cut_short(std::uint64_t needed, std::uint64_t size) {
  return "cut short: its headers need " + std::to_string(needed) + " bytes, the file has " + std::to_string(size) +
         " (still being written?)";
}

// The end of `count` entries of `entry` bytes at `offset`; 0 when past any file.
std::uint64_t table_end(std::uint64_t offset, std::uint64_t count, std::uint64_t entry) {
  if (count > MostTableEntries || entry > (1u << 30) || offset > UINT64_MAX / 2) return 0;
  return offset + count * entry;
}

// The bytes [offset, offset + size) of the file; false when it has fewer.
bool read_at(std::ifstream& in, std::uint64_t offset, void* out, std::size_t size) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(static_cast<char*>(out), static_cast<std::streamsize>(size)));
}

template <class T>
T word_at(const std::uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The furthest byte a file's headers place anything at, growing as they are read.
struct Extent {
  std::uint64_t needed = 0;
  bool bounded = true;
  void need(std::uint64_t end) {
    if (end == 0) bounded = false;
    needed = std::max(needed, end);
  }
};

// A Windows library: its section table and each section's raw data.
Extent pe_extent(std::ifstream& in, std::uint64_t size) {
  Extent e;
  std::uint8_t dos[64];
  e.need(sizeof dos);
  if (size < sizeof dos || !read_at(in, 0, dos, sizeof dos)) return e;
  const std::uint32_t pe_at = word_at<std::uint32_t>(dos + 0x3C);
  std::uint8_t coff[24];
  e.need(table_end(pe_at, 1, sizeof coff));
  if (!e.bounded || e.needed > size || !read_at(in, pe_at, coff, sizeof coff)) return e;
  if (std::memcmp(coff, "PE\0\0", 4) != 0) return {};  // not a PE image: the loader says so
  // A symbol table (a build not stripped) and its string table, whose first word is its size.
  const std::uint32_t symbols_at = word_at<std::uint32_t>(coff + 12), symbols = word_at<std::uint32_t>(coff + 16);
  if (symbols_at != 0 && symbols > 0) {
    const std::uint64_t strings_at = symbols_at + std::uint64_t{18} * std::min(symbols, MostSymbols);
    std::uint8_t strings_size[4] = {};
    e.need(symbols > MostSymbols ? 0 : strings_at + 4);
    if (e.bounded && e.needed <= size && read_at(in, strings_at, strings_size, 4)) {
      e.need(strings_at + word_at<std::uint32_t>(strings_size));
    }
  }
  const std::uint16_t sections = word_at<std::uint16_t>(coff + 6);
  const std::uint16_t optional = word_at<std::uint16_t>(coff + 20);
  const std::uint64_t table = pe_at + sizeof coff + optional;
  e.need(table_end(table, sections, 40));
  if (!e.bounded || e.needed > size) return e;
  std::vector<std::uint8_t> entries(std::size_t{sections} * 40);
  if (!read_at(in, table, entries.data(), entries.size())) return e;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::uint8_t* s = entries.data() + i * 40;
    const std::uint32_t raw_size = word_at<std::uint32_t>(s + 16), raw_at = word_at<std::uint32_t>(s + 20);
    if (raw_size > 0) e.need(table_end(raw_at, 1, raw_size));
  }
  return e;
}

#if !defined(_WIN32)
// A shared object of this build's class: its program and section tables and what they place.
Extent elf_extent(std::ifstream& in, std::uint64_t size) {
  Extent e;
  ElfW(Ehdr) header{};
  e.need(sizeof header);
  if (size < sizeof header || !read_at(in, 0, &header, sizeof header)) return e;
  if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) return {};
  if ((header.e_phnum > 0 && header.e_phentsize != sizeof(ElfW(Phdr))) ||
      (header.e_shnum > 0 && header.e_shentsize != sizeof(ElfW(Shdr)))) {
    return {};  // the loader refuses it
  }
  e.need(table_end(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr))));
  e.need(table_end(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr))));
  if (!e.bounded || e.needed > size) return e;
  std::vector<ElfW(Phdr)> programs(header.e_phnum);
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!read_at(in, header.e_phoff, programs.data(), programs.size() * sizeof(ElfW(Phdr))) ||
      !read_at(in, header.e_shoff, sections.data(), sections.size() * sizeof(ElfW(Shdr)))) {
    return e;
  }
  for (const ElfW(Phdr) & p : programs) {
    if (p.p_filesz > 0) e.need(table_end(p.p_offset, 1, p.p_filesz));
  }
  for (const ElfW(Shdr) & s : sections) {
    if (s.sh_type != SHT_NOBITS && s.sh_size > 0) e.need(table_end(s.sh_offset, 1, s.sh_size));
  }
  return e;
}
#endif

}  // namespace

std::string module_file_fault(const std::string& path) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return "";  // the loader says why it cannot open it
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  if (!in.read(magic, sizeof magic)) return "";
  Extent e;
  if (std::memcmp(magic, "MZ", 2) == 0) {
    e = pe_extent(in, size);
#if !defined(_WIN32)
  } else if (std::memcmp(magic, ELFMAG, SELFMAG) == 0) {
    e = elf_extent(in, size);
#endif
  }
  if (!e.bounded) return Unbounded;
  return e.needed > size ? cut_short(e.needed, size) : "";
}

}  // namespace panelsim
