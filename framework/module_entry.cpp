// The library entry routine, the module's own: the win32 module is linked without the C run time
// (cmake/GaugeModule.cmake), so the loader calls this directly, as in the simulators' own era.
// Modules built with GAUGE_DISABLE_THREAD_CALLS ask the loader not to report the host's thread
// starts and ends; the entry answers every notification the same way and always reports success.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
#if defined(GAUGE_DISABLE_THREAD_CALLS)
  DisableThreadLibraryCalls(instance);
#else
  (void)instance;
#endif
  return TRUE;
}
#endif
