// Measures how long kestrava.exe takes from process creation to its window being shown, over a
// number of runs, and prints the figures. A benchmark, not a test: run by kestrava_bench.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Travels to shown_window through the LPARAM of EnumWindows: pid is the input, shown the answer.
struct Found {
  DWORD pid;
  bool shown;
};

// Returning FALSE ends the enumeration, so it stops at the first match. The class name must stay
// equal to CenterClass in center_window.cpp, or each run ends as a timeout.
BOOL CALLBACK shown_window(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<Found*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t name[32];
  GetClassNameW(w, name, 32);
  if (pid == f->pid && IsWindowVisible(w) && lstrcmpW(name, L"KestravaCenter") == 0) f->shown = true;
  return !f->shown;
}

double seconds_to_window(const std::wstring& exe) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring command = L"\"" + exe + L"\"";
  // The clock starts before CreateProcessW, so the cost of creating the process counts towards the
  // result.
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  Found f{pi.dwProcessId, false};
  double elapsed = -1;
  for (;;) {
    EnumWindows(shown_window, reinterpret_cast<LPARAM>(&f));
    QueryPerformanceCounter(&now);
    const double t = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    if (f.shown) {
      elapsed = t;
      break;
    }
    // Giving up after 10 s leaves elapsed at -1, which wmain reports as a failed run.
    if (t > 10) break;
    Sleep(1);
  }
  // Every top-level window of the process is asked to close, so the program can clean up in its
  // own WM_DESTROY. It is terminated only if it is still running 10 s later.
  EnumWindows(
      [](HWND w, LPARAM pid) -> BOOL CALLBACK {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == static_cast<DWORD>(pid)) PostMessageW(w, WM_CLOSE, 0, 0);
        return TRUE;
      },
      static_cast<LPARAM>(pi.dwProcessId));
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_start_time KESTRAVA_EXE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? _wtoi(argv[2]) : 10;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double t = seconds_to_window(argv[1]);
    if (t < 0) {
      std::fprintf(stderr, "run %d: no window within 10 s\n", i);
      return 1;
    }
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  // With 10 runs the median is times[5], the sixth smallest, not a mean of the middle two.
  std::printf("window shown after start: min %.3f s, median %.3f s, max %.3f s over %d runs (goal < 0.5 s)\n",
              times.front(), times[times.size() / 2], times.back(), runs);
  return 0;
}
