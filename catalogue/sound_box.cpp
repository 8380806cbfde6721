/*
 * Turns mouse, keyboard and menu input into WM_COMMAND notifications to the parent; it plays and
 * saves nothing itself. The picture pointer given at creation is kept in GWLP_USERDATA and only
 * borrowed, so the picture must outlive the window. Focus changes just cause a repaint, because
 * paint asks for the current focus.
 */
#include "sound_box.h"

#include <windowsx.h>

#include "box_picture.h"

namespace catalogue {
namespace {

enum MenuItem : UINT { MenuPlay = 1, MenuSaveAs = 2 };

// The control number goes in the low word and the code in the high word: control 108 with
// SoundBoxPlay gives 0x0001006C. SendMessageA returns only when the parent has finished handling
// it.
void notify_parent(HWND box, WORD code) {
  SendMessageA(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), code), reinterpret_cast<LPARAM>(box));
}

void show_menu(HWND box, LPARAM where) {
  // These macros keep the sign, which matters on a monitor left of or above the primary one, where
  // screen coordinates are negative.
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (where == -1) {  // from the keyboard: open at the box
    RECT r;
    GetWindowRect(box, &r);
    at = {r.left, r.bottom};
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, MenuPlay, "&Play");
  AppendMenuA(menu, MF_STRING, MenuSaveAs, "&Save sound as...");
  SetMenuDefaultItem(menu, MenuPlay, FALSE);
  // TPM_RETURNCMD returns the chosen item directly. A dismissed menu gives 0, which is why the
  // items start at 1.
  const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, box, nullptr);
  DestroyMenu(menu);
  if (chosen == MenuPlay) notify_parent(box, SoundBoxPlay);
  if (chosen == MenuSaveAs) notify_parent(box, SoundBoxSaveAs);
}

void paint(HWND box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box, &ps);
  RECT r;
  GetClientRect(box, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (const auto* picture = reinterpret_cast<const BoxPicture*>(GetWindowLongPtrA(box, GWLP_USERDATA))) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    picture->draw(dc, {0, 0});
    RestoreDC(dc, saved);
  }
  // Drawn last to lie over the picture. DrawFocusRect inverts pixels, so it needs the fresh white
  // fill above; drawn twice, it would vanish.
  if (GetFocus() == box) {
    InflateRect(&r, -2, -2);
    DrawFocusRect(dc, &r);
  }
  EndPaint(box, &ps);
}

LRESULT CALLBACK sound_box_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // This message comes before WM_CREATE. It must still reach DefWindowProcA, whose result lets
    // the creation go on.
    case WM_NCCREATE:
      SetWindowLongPtrA(box, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpCreateParams));
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      SetFocus(box);
      return 0;
    case WM_LBUTTONDBLCLK:
      SetFocus(box);
      notify_parent(box, SoundBoxPlay);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) {
        notify_parent(box, SoundBoxPlay);
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      show_menu(box, lparam);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(box, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      paint(box);
      return 0;
  }
  return DefWindowProcA(box, message, wparam, lparam);
}

}  // namespace

bool register_sound_box(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // Without this style Windows sends no WM_LBUTTONDBLCLK, and a double-click would only take the
  // focus.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = sound_box_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = SoundBoxClass;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace catalogue
