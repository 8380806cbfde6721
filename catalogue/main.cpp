// kestrava: the maker's panel catalogue. One window, one thread; ends when the window closes.
#include <ole2.h>
#include <windows.h>

#include "center_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // The picture loader and the desktop's file handlers are COM services.
  if (FAILED(OleInitialize(nullptr))) return 1;
  int result = 1;
  if (catalogue::create_center(instance, show)) {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      if (catalogue::center_translate_key(message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    result = static_cast<int>(message.wParam);
  }
  OleUninitialize();
  return result;
}
