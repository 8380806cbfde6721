// A program below the API floor on purpose, for the test of the table check: it imports a
// function of Vista, a wide-character function that 98 only stubs and one the table does not
// list, exports a name, and its header asks for OS 5.0 and subsystem 5.1. It is never run.
#include <windows.h>

extern "C" __declspec(dllexport) int below_floor_export() { return 1; }

extern "C" int entry() {
  const ULONGLONG now = GetTickCount64();
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  SYSTEM_INFO info;
  GetNativeSystemInfo(&info);
  return static_cast<int>(now) + (window != nullptr) + static_cast<int>(info.dwNumberOfProcessors);
}
