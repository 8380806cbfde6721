#include "module_image.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace panelsim {
namespace {

bool allows(const Segment& s, Access access) {
  switch (access) {
    case Access::Read:
      return s.readable;
    case Access::Write:
      return s.readable && s.writable;
    case Access::Execute:
      return s.executable;
  }
  return false;
}

#if defined(_WIN32)

// The loader maps a PE image with its headers at the module handle: section table from there.
std::vector<Segment> loaded_segments(void* handle) {
  const auto base = reinterpret_cast<std::uintptr_t>(handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  std::vector<Segment> segments;
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD traits = section->Characteristics;
    const std::uintptr_t begin = base + section->VirtualAddress;
    const std::uintptr_t size = std::max<std::uintptr_t>(section->Misc.VirtualSize, 0);
    segments.push_back({begin, begin + size, (traits & IMAGE_SCN_MEM_READ) != 0, (traits & IMAGE_SCN_MEM_WRITE) != 0,
                        (traits & IMAGE_SCN_MEM_EXECUTE) != 0});
  }
  return segments;
}

#else

struct Search {
  const link_map* map;
  std::vector<Segment> segments;
};

int collect(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  if (info->dlpi_addr != search->map->l_addr || info->dlpi_name == nullptr ||
      std::string(info->dlpi_name) != search->map->l_name) {
    return 0;
  }
  std::vector<Segment> relro;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD) {
      search->segments.push_back(
          {begin, begin + ph.p_memsz, (ph.p_flags & PF_R) != 0, (ph.p_flags & PF_W) != 0, (ph.p_flags & PF_X) != 0});
    } else if (ph.p_type == PT_GNU_RELRO) {
      relro.push_back({begin, begin + ph.p_memsz, true, false, false});
    }
  }
  // Relocated read-only data sits at the start of a writable segment but is not writable.
  for (const Segment& r : relro) {
    std::vector<Segment> split;
    for (const Segment& s : search->segments) {
      if (!s.writable || r.end <= s.begin || r.begin >= s.end) {
        split.push_back(s);
        continue;
      }
      if (s.begin < r.begin) split.push_back({s.begin, r.begin, s.readable, true, s.executable});
      split.push_back({std::max(s.begin, r.begin), std::min(s.end, r.end), s.readable, false, s.executable});
      if (r.end < s.end) split.push_back({r.end, s.end, s.readable, true, s.executable});
    }
    search->segments = std::move(split);
  }
  return 1;
}

std::vector<Segment> loaded_segments(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
  Search search{map, {}};
  dl_iterate_phdr(collect, &search);
  return search.segments;
}

#endif

}  // namespace

ModuleImage ModuleImage::of_loaded(void* handle) {
#if defined(_WIN32)
  const auto base = reinterpret_cast<std::uintptr_t>(handle);
#else
  link_map* map = nullptr;
  const std::uintptr_t base = dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr ? map->l_addr : 0;
#endif
  return ModuleImage(loaded_segments(handle), base);
}

bool ModuleImage::holds(const void* address, std::size_t size, Access access) const {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  if (begin == 0) return false;
  for (const Segment& s : segments_) {
    if (begin >= s.begin && begin < s.end && size <= s.end - begin) return allows(s, access);
  }
  return false;
}

bool ModuleImage::holds_string(const char* address, std::size_t max_length) const {
  for (std::size_t i = 0; i <= max_length; ++i) {
    if (!holds(address + i, 1, Access::Read)) return false;
    if (address[i] == '\0') return true;
  }
  return false;
}

std::uintptr_t ModuleImage::lowest() const {
  std::uintptr_t low = UINTPTR_MAX;
  for (const Segment& s : segments_) low = std::min(low, s.begin);
  return segments_.empty() ? 0 : low;
}

std::uintptr_t ModuleImage::highest() const {
  std::uintptr_t high = 0;
  for (const Segment& s : segments_) high = std::max(high, s.end);
  return high;
}

}  // namespace panelsim
