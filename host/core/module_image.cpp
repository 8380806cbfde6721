/*
 * Maps which address ranges of a loaded module hold data, resources or something else, and with
 * what access, so that a pointer can be tested before it is followed. of_loaded builds the list
 * once from the platform's own records: the PE headers in memory on Windows, the loader's program
 * headers joined with the file's section headers elsewhere. carve then splits ranges where a
 * directory or a read-only region covers part of one. The queries search that list, and holds is
 * the test that holds_string repeats for each byte.
 */
#include "core/module_image.h"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <fstream>
#endif

namespace panelsim {
namespace {

// Being readable is not enough: Read and Write also need the content to be data, so a pointer into
// code or import tables is refused even where the memory could be read. Execute looks at the flag
// alone.
bool allows(const Segment& s, Access access) {
  switch (access) {
    case Access::Read:
      return s.readable && s.content == Content::Data;
    case Access::Write:
      return s.readable && s.writable && s.content == Content::Data;
    case Access::Execute:
      return s.executable;
    case Access::Resource:
      return s.readable && s.content == Content::Resources;
  }
  return false;
}

// Marks [begin, end) as `content` and read-only where `read_only`, splitting the segments it
// overlaps.
void carve(std::vector<Segment>& segments, std::uintptr_t begin, std::uintptr_t end, Content content, bool read_only) {
  // Carving [0x1800, 0x2000) out of [0x1000, 0x3000) leaves three pieces: 0x1000-0x1800 and
  // 0x2000-0x3000 as they were, and the middle one changed. An empty range changes nothing.
  if (begin >= end) return;
  std::vector<Segment> split;
  for (const Segment& s : segments) {
    if (end <= s.begin || begin >= s.end) {
      split.push_back(s);
      continue;
    }
    Segment inner = s;
    inner.begin = std::max(s.begin, begin);
    inner.end = std::min(s.end, end);
    // Content::Data here means "keep what the piece already holds", so a call that only removes
    // write access does not turn other content into data.
    if (content != Content::Data) inner.content = content;
    if (read_only) inner.writable = false;
    if (s.begin < inner.begin) split.push_back({s.begin, inner.begin, s.readable, s.writable, s.executable, s.content});
    split.push_back(inner);
    if (inner.end < s.end) split.push_back({inner.end, s.end, s.readable, s.writable, s.executable, s.content});
  }
  segments = std::move(split);
}

#if defined(_WIN32)

// What a PE section holds, by the name the linkers give it.
Content section_content(const std::string& name) {
  if (name == ".data" || name == ".rdata" || name == ".bss") return Content::Data;
  if (name == ".rsrc") return Content::Resources;
  return Content::Other;
}

// The loader maps a PE image with its headers at the module handle: section table from there.
std::vector<Segment> loaded_segments(void* handle) {
  // A module handle on Windows is the address the image is mapped at, so the headers can be read
  // through it and RVAs added to it.
  const auto base = reinterpret_cast<std::uintptr_t>(handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  std::vector<Segment> segments;
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD traits = section->Characteristics;
    const std::uintptr_t begin = base + section->VirtualAddress;
    // The size in memory, not in the file, so zero-filled data with no bytes on disk is covered
    // too.
    const std::uintptr_t size = section->Misc.VirtualSize;
    // The name field is eight bytes and has no terminator when all eight are used, hence the
    // bounded length.
    const std::string name(reinterpret_cast<const char*>(section->Name),
                           strnlen(reinterpret_cast<const char*>(section->Name), IMAGE_SIZEOF_SHORT_NAME));
    const bool executable = (traits & IMAGE_SCN_MEM_EXECUTE) != 0;
    segments.push_back({begin, begin + size, (traits & IMAGE_SCN_MEM_READ) != 0, (traits & IMAGE_SCN_MEM_WRITE) != 0,
                        executable, executable ? Content::Other : section_content(name)});
  }
  // Linkers also place directories inside ordinary sections (the TLS directory in .rdata, an
  // import address table in .data): those bytes are not data either.
  const int directories[] = {IMAGE_DIRECTORY_ENTRY_EXPORT,     IMAGE_DIRECTORY_ENTRY_IMPORT,
                             IMAGE_DIRECTORY_ENTRY_BASERELOC,  IMAGE_DIRECTORY_ENTRY_TLS,
                             IMAGE_DIRECTORY_ENTRY_IAT,        IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT,
                             IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG};
  for (int d : directories) {
    // An image may declare fewer directories than the full table, and entries past that count must
    // not be read.
    if (static_cast<DWORD>(d) >= nt->OptionalHeader.NumberOfRvaAndSizes) continue;
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[d];
    if (entry.VirtualAddress != 0 && entry.Size != 0) {
      carve(segments, base + entry.VirtualAddress, base + entry.VirtualAddress + entry.Size, Content::Other, false);
    }
  }
  const IMAGE_DATA_DIRECTORY& resources = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
  // Done after the other directories, so where ranges overlap the resource marking wins.
  if (resources.VirtualAddress != 0) {
    carve(segments, base + resources.VirtualAddress, base + resources.VirtualAddress + resources.Size,
          Content::Resources, false);
  }
  return segments;
}

std::uintptr_t load_base(void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

#else

// What an ELF section holds, by name; the native build keeps a module's bitmaps in
// .gauge_resources.
Content section_content(const std::string& name) {
  // Matches the name itself or the name followed by a dot: ".data" and ".data.rel.ro" pass for
  // ".data", while ".database" does not.
  auto starts = [&](const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return name.compare(0, n, prefix) == 0 && (name.size() == n || name[n] == '.');
  };
  if (starts(".data") || starts(".bss") || starts(".rodata")) return Content::Data;
  if (name == ".gauge_resources") return Content::Resources;
  return Content::Other;
}

// The allocated sections, read from the file's section headers; empty when it cannot be read.
std::vector<Segment> file_sections(const std::string& path, std::uintptr_t base) {
  std::ifstream in(path, std::ios::binary);
  ElfW(Ehdr) header{};
  // The section table is read as this build's own structures, so class and entry size must match,
  // and the index of the name table must fall inside the table.
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum) {
    return {};
  }
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  in.seekg(static_cast<std::streamoff>(header.e_shoff));
  if (!in.read(reinterpret_cast<char*>(sections.data()),
               static_cast<std::streamsize>(sections.size() * sizeof(ElfW(Shdr))))) {
    return {};
  }
  const ElfW(Shdr)& names = sections[header.e_shstrndx];
  // Bounds the allocation below at 1 MiB, whatever size the header claims.
  if (names.sh_size > (1u << 20)) return {};
  std::string table(names.sh_size, '\0');
  in.seekg(static_cast<std::streamoff>(names.sh_offset));
  if (!in.read(table.data(), static_cast<std::streamsize>(table.size()))) return {};
  std::vector<Segment> segments;
  for (const ElfW(Shdr) & s : sections) {
    // Sections without SHF_ALLOC take no memory at run time, and a name offset outside the table
    // cannot be looked up.
    if ((s.sh_flags & SHF_ALLOC) == 0 || s.sh_size == 0 || s.sh_name >= table.size()) continue;
    const std::string name = table.c_str() + s.sh_name;
    const bool executable = (s.sh_flags & SHF_EXECINSTR) != 0;
    // Thread-local sections describe the initial image only; each thread works on its own block
    // elsewhere, and .tbss has an address range but occupies no memory there. Neither counts as
    // data.
    const bool tls = (s.sh_flags & SHF_TLS) != 0;
    const std::uintptr_t begin = base + s.sh_addr;
    segments.push_back({begin, begin + s.sh_size, true, (s.sh_flags & SHF_WRITE) != 0, executable,
                        executable || tls ? Content::Other : section_content(name)});
  }
  return segments;
}

// Carried through dl_iterate_phdr's untyped pointer: `map` says which object to look for,
// `segments` receives the result.
struct Search {
  const link_map* map;
  std::vector<Segment> segments;
};

int collect(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  // Both load address and name must match the handle's link map; returning 0 moves on to the next
  // object.
  if (info->dlpi_addr != search->map->l_addr || info->dlpi_name == nullptr ||
      std::string(info->dlpi_name) != search->map->l_name) {
    return 0;
  }
  std::vector<Segment> loads;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    loads.push_back(
        {begin, begin + ph.p_memsz, (ph.p_flags & PF_R) != 0, (ph.p_flags & PF_W) != 0, (ph.p_flags & PF_X) != 0});
  }
  // Sections say what each part holds; without them, the loaded segments count as data.
  search->segments = file_sections(search->map->l_name, info->dlpi_addr);
  if (search->segments.empty()) search->segments = loads;
  // Access is what the loader gave: a section outside every loaded segment is not there.
  for (Segment& s : search->segments) {
    // The section must lie wholly inside one loaded segment. Access is then the intersection of
    // both: a section flagged writable in a segment mapped read-only ends up read-only.
    const auto load = std::find_if(loads.begin(), loads.end(),
                                   [&](const Segment& l) { return s.begin >= l.begin && s.end <= l.end; });
    if (load == loads.end()) {
      s.readable = s.writable = s.executable = false;
    } else {
      s.readable = s.readable && load->readable;
      s.writable = s.writable && load->writable;
      s.executable = s.executable && load->executable;
    }
  }
  // Relocated read-only data sits in a writable segment but is made read-only after loading.
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_GNU_RELRO) {
      const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
      carve(search->segments, begin, begin + ph.p_memsz, Content::Data, true);
    }
  }
  // A nonzero result ends the iteration, since the object has been found.
  return 1;
}

std::vector<Segment> loaded_segments(void* handle) {
  link_map* map = nullptr;
  // With no link map the list stays empty, and holds then refuses whatever it is asked.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
  Search search{map, {}};
  dl_iterate_phdr(collect, &search);
  return search.segments;
}

std::uintptr_t load_base(void* handle) {
  link_map* map = nullptr;
  // l_addr is the offset between addresses in the file and in memory, the same base the sections
  // were placed with.
  return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr ? map->l_addr : 0;
}

#endif

}  // namespace

ModuleImage ModuleImage::of_loaded(void* handle) { return ModuleImage(loaded_segments(handle), load_base(handle)); }

const Segment* ModuleImage::segment_of(const void* address) const {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (const Segment& s : segments_) {
    // Ranges are half-open: the end address already belongs to whatever follows.
    if (at >= s.begin && at < s.end) return &s;
  }
  return nullptr;
}

bool ModuleImage::holds(const void* address, std::size_t size, Access access, std::size_t alignment) const {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  // Null is refused first, then misalignment: 0x1004 with alignment 8 leaves 4 and fails.
  if (begin == 0 || (alignment > 1 && begin % alignment != 0)) return false;
  const Segment* s = segment_of(address);
  // Comparing the size with the room left avoids the overflow that begin + size could have. With a
  // segment ending at 0x2000, 16 bytes at 0x1FF0 fit and 17 do not. A range running on into the
  // next segment is refused, even if that one allows the access.
  return s != nullptr && size <= s->end - begin && allows(*s, access);
}

// The module's bytes as its sections hold them, past any object its compiler laid out there.
__attribute__((no_sanitize("address"))) bool ModuleImage::holds_string(const char* address,
                                                                       std::size_t max_length) const {
  // The bound is inclusive to leave room for the terminator: max_length 255 examines up to 256
  // bytes. Each byte is checked before it is read, so a string without an end stops at the edge of
  // the data instead of faulting.
  for (std::size_t i = 0; i <= max_length; ++i) {
    if (!holds(address + i, 1, Access::Read)) return false;
    if (static_cast<const volatile char*>(address)[i] == '\0') return true;
  }
  return false;
}

std::uintptr_t ModuleImage::lowest() const {
  std::uintptr_t low = UINTPTR_MAX;
  for (const Segment& s : segments_) low = std::min(low, s.begin);
  // Without segments this gives 0 rather than the UINTPTR_MAX the search starts from.
  return segments_.empty() ? 0 : low;
}

std::uintptr_t ModuleImage::highest() const {
  std::uintptr_t high = 0;
  // One past the last byte, as segment ends are exclusive; 0 without segments.
  for (const Segment& s : segments_) high = std::max(high, s.end);
  return high;
}

}  // namespace panelsim
