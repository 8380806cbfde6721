// Test support: a copy of some bytes whose last byte is the last readable byte of a page; the
// page after it cannot be read. A reader that looks one byte past the end faults at once, on
// either target, with or without a sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace gauge_test {

class PageEndBytes {
 public:
  explicit PageEndBytes(std::span<const std::uint8_t> bytes) : size_(bytes.size()) {
    const std::size_t page = page_size();
    const std::size_t data_pages = (size_ + page - 1) / page;
    length_ = (data_pages + 1) * page;
    base_ = static_cast<std::uint8_t*>(map(length_));
    guard(base_ + data_pages * page, page);
    data_ = base_ + data_pages * page - size_;
    if (size_ != 0) std::memcpy(data_, bytes.data(), size_);
  }
  PageEndBytes(const PageEndBytes&) = delete;
  PageEndBytes& operator=(const PageEndBytes&) = delete;
  ~PageEndBytes() { unmap(base_, length_); }

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
#ifdef _WIN32
  static std::size_t page_size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
  }
  static void* map(std::size_t length) {
    void* p = VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) throw std::runtime_error("PageEndBytes: VirtualAlloc failed");
    return p;
  }
  static void guard(void* at, std::size_t length) {
    DWORD old = 0;
    if (!VirtualProtect(at, length, PAGE_NOACCESS, &old))
      throw std::runtime_error("PageEndBytes: VirtualProtect failed");
  }
  static void unmap(void* at, std::size_t) { VirtualFree(at, 0, MEM_RELEASE); }
#else
  static std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
  static void* map(std::size_t length) {
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("PageEndBytes: mmap failed");
    return p;
  }
  static void guard(void* at, std::size_t length) {
    if (mprotect(at, length, PROT_NONE) != 0) throw std::runtime_error("PageEndBytes: mprotect failed");
  }
  static void unmap(void* at, std::size_t length) { munmap(at, length); }
#endif

  std::size_t size_;
  std::size_t length_ = 0;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* data_ = nullptr;
};

}  // namespace gauge_test
