// The compiler's run-time support calls three wide-character KERNEL32 functions: libgcc's locks
// CreateSemaphoreW, the C run time's helpers GetModuleHandleW and LoadLibraryW (to find msvcrt's
// optional entries). Windows 98 and ME export them only as stubs that fail, so a program linked
// with this file gets them here instead, done by the ANSI functions every Windows has. The
// import-table entries are defined under the names the run time calls through.
#include <windows.h>

#include <cstddef>

namespace {

// A module or object name in the ANSI code page; names longer than MAX_PATH are refused.
bool narrow(LPCWSTR wide, char (&out)[MAX_PATH]) {
  return WideCharToMultiByte(CP_ACP, 0, wide, -1, out, MAX_PATH, nullptr, nullptr) != 0;
}

HANDLE WINAPI create_semaphore(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum, LPCWSTR name) {
  char ansi[MAX_PATH];
  if (name && !narrow(name, ansi)) return nullptr;
  return CreateSemaphoreA(security, initial, maximum, name ? ansi : nullptr);
}

HMODULE WINAPI get_module_handle(LPCWSTR name) {
  char ansi[MAX_PATH];
  if (name && !narrow(name, ansi)) return nullptr;
  return GetModuleHandleA(name ? ansi : nullptr);
}

HMODULE WINAPI load_library(LPCWSTR name) {
  char ansi[MAX_PATH];
  if (!name || !narrow(name, ansi)) return nullptr;
  return LoadLibraryA(ansi);
}

}  // namespace

extern "C" {
[[gnu::used]] void* create_semaphore_w_entry asm("__imp__CreateSemaphoreW@16") =
    reinterpret_cast<void*>(&create_semaphore);
[[gnu::used]] void* get_module_handle_w_entry asm("__imp__GetModuleHandleW@4") =
    reinterpret_cast<void*>(&get_module_handle);
[[gnu::used]] void* load_library_w_entry asm("__imp__LoadLibraryW@4") = reinterpret_cast<void*>(&load_library);
}
