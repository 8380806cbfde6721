#include "module_file.h"

#if !defined(_WIN32)
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#endif

namespace panelsim {

#if defined(_WIN32)

// Windows' loader reads a library through its own checks.
std::string module_file_fault(const std::string&) { return ""; }

#else

namespace {

// Header tables a sound module holds are a few dozen entries; a count past this is no module.
constexpr std::uint64_t MostTableEntries = 65536;

std::string cut_short(std::uint64_t needed, std::uint64_t size) {
  return "cut short: its headers need " + std::to_string(needed) + " bytes, the file has " + std::to_string(size) +
         " (still being written?)";
}

// The end of a table of `count` entries of `entry` bytes at `offset`; 0 on overflow.
std::uint64_t table_end(std::uint64_t offset, std::uint64_t count, std::uint64_t entry) {
  if (count > MostTableEntries || offset > UINT64_MAX - count * entry) return 0;
  return offset + count * entry;
}

template <class Entry>
bool read_table(std::ifstream& in, std::uint64_t offset, std::size_t count, std::vector<Entry>& table) {
  table.resize(count);
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(
      in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(count * sizeof(Entry))));
}

const char* const Unbounded = "its ELF headers place data past the end of any file";

}  // namespace

std::string module_file_fault(const std::string& path) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return "";  // the loader says why it cannot open it
  std::ifstream in(path, std::ios::binary);
  char magic[SELFMAG] = {};
  if (!in.read(magic, SELFMAG) || std::memcmp(magic, ELFMAG, SELFMAG) != 0) return "";
  ElfW(Ehdr) header{};
  if (size < sizeof header) return cut_short(sizeof header, size);
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) {
    return "";
  }
  std::uint64_t needed = sizeof header;
  const auto need = [&](std::uint64_t end) {
    if (end == 0) return false;
    needed = std::max(needed, end);
    return true;
  };
  const bool tables_fit = (header.e_phnum == 0 || header.e_phentsize == sizeof(ElfW(Phdr))) &&
                          (header.e_shnum == 0 || header.e_shentsize == sizeof(ElfW(Shdr))) &&
                          need(table_end(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)))) &&
                          need(table_end(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr))));
  if (!tables_fit) return Unbounded;
  if (needed > size) return cut_short(needed, size);
  std::vector<ElfW(Phdr)> programs;
  std::vector<ElfW(Shdr)> sections;
  if (!read_table(in, header.e_phoff, header.e_phnum, programs) ||
      !read_table(in, header.e_shoff, header.e_shnum, sections)) {
    return cut_short(needed, size);
  }
  for (const ElfW(Phdr) & p : programs) {
    if (p.p_filesz > 0 && !need(table_end(p.p_offset, 1, p.p_filesz))) return Unbounded;
  }
  for (const ElfW(Shdr) & s : sections) {
    if (s.sh_type != SHT_NOBITS && s.sh_size > 0 && !need(table_end(s.sh_offset, 1, s.sh_size))) {
      return Unbounded;
    }
  }
  return needed > size ? cut_short(needed, size) : "";
}

#endif

}  // namespace panelsim
