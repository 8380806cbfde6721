/*
 * Builds the main window and its controls, and answers their messages. create_center registers the
 * window classes, loads the sounds and creates the window, whose WM_CREATE handler makes the
 * controls from the design table. The sounds have to be loaded first, because each sound box is
 * given its picture as it is created. The window procedure, the focus code and the key handling
 * share one CenterState, so the code serves a single window. Button and sound box notifications
 * arrive as WM_COMMAND and go through on_command.
 */
#include "center_window.h"

#include <array>
#include <string>

#include "catalogue_text.h"
#include "center_design.h"
#include "picture_box.h"
#include "resource.h"
#include "sound_box.h"
#include "sound_library.h"

namespace catalogue {
namespace {

constexpr char CenterClass[] = "KestravaCenter";
constexpr char CenterCaption[] = "Center";
constexpr DWORD CenterStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD CenterExStyle = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;

// How each kind of control is made from the system's window classes and the program's own.
struct KindStyle {
  ControlKind kind;
  const char* window_class;
  DWORD style;
  DWORD ex_style;
};

// create_controls adds WS_CHILD and WS_VISIBLE to each style. WS_TABSTOP is what move_focus looks
// for, so the labels, which lack it, are passed over.
constexpr KindStyle KindStyles[] = {
    {ControlKind::Label, "STATIC", SS_LEFT | SS_NOPREFIX, 0},
    {ControlKind::PictureBox, PictureBoxClass, WS_TABSTOP, WS_EX_STATICEDGE},
    {ControlKind::CheckBox, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {ControlKind::TextBox, "EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {ControlKind::CommandButton, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0},
    {ControlKind::SoundBox, SoundBoxClass, WS_TABSTOP | WS_BORDER, 0},
};

struct CenterState {
  HWND window = nullptr;
  // Entry i is the window made from center_controls[i]; null until create_controls reaches it.
  std::array<HWND, center_controls.size()> controls{};
  // The control that gets the focus back when the window is activated again.
  HWND saved_focus = nullptr;
  SoundLibrary sounds;
};

CenterState center;

const KindStyle& style_of(ControlKind kind) {
  for (const KindStyle& k : KindStyles) {
    if (k.kind == kind) return k;
  }
  // A kind without a row in the table would be made as a label.
  return KindStyles[0];
}

struct ScreenDpi {
  int x, y;
};

ScreenDpi screen_dpi() {
  HDC screen = GetDC(nullptr);
  const ScreenDpi dpi{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  return dpi;
}

void create_controls(HWND window, HINSTANCE instance) {
  const ScreenDpi dpi = screen_dpi();
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t i = 0; i < center_controls.size(); ++i) {
    const ControlDesign& c = center_controls[i];
    const KindStyle& k = style_of(c.kind);
    const void* param = nullptr;
    // The creation parameter carries a resource number for the picture box and a picture pointer
    // for a sound box; the system classes get null.
    if (c.kind == ControlKind::PictureBox) param = reinterpret_cast<void*>(IDR_FLIGHT_DECK);
    if (c.kind == ControlKind::SoundBox) param = center.sounds.picture(c.sound);
    HWND control = CreateWindowExA(
        k.ex_style, k.window_class, c.text, WS_CHILD | WS_VISIBLE | k.style, twips_to_pixels(c.rect.left, dpi.x),
        twips_to_pixels(c.rect.top, dpi.y), twips_to_pixels(c.rect.width, dpi.x), twips_to_pixels(c.rect.height, dpi.y),
        window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, const_cast<void*>(param));
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Zero raises the edit control's limit on typed text to its maximum.
    if (c.kind == ControlKind::TextBox) SendMessageA(control, EM_SETLIMITTEXT, 0, 0);
    center.controls[i] = control;
  }
}

int index_of_id(int id) {
  for (std::size_t i = 0; i < center_controls.size(); ++i) {
    if (center_controls[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

int index_of_window(HWND window) {
  for (std::size_t i = 0; i < center.controls.size(); ++i) {
    // IsChild also matches a focus that lies on a window inside a control.
    if (center.controls[i] && (center.controls[i] == window || IsChild(center.controls[i], window))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The handler of "Search now": the box is emptied, then set to the rows of the ticked groups.
void search_now(HWND window) {
  SetDlgItemTextA(window, IdTxtInfo, "");
  const GroupChoice choice{IsDlgButtonChecked(window, IdChkBoeing) != BST_UNCHECKED,
                           IsDlgButtonChecked(window, IdChkAirbus) != BST_UNCHECKED,
                           IsDlgButtonChecked(window, IdChkOtherPanels) != BST_UNCHECKED};
  SetDlgItemTextA(window, IdTxtInfo, catalogue_text(choice).c_str());
}

void on_command(HWND window, int id, int code) {
  if (id == IdCmdSearch && code == BN_CLICKED) {
    search_now(window);
    return;
  }
  const int i = index_of_id(id);
  // Notification codes have meaning only per window class, so the kind is checked before the code
  // is compared with the sound box values.
  if (i < 0 || center_controls[i].kind != ControlKind::SoundBox) return;
  if (code == SoundBoxPlay) center.sounds.play(center_controls[i].sound, window);
  if (code == SoundBoxSaveAs) center.sounds.save_as(center_controls[i].sound, window);
}

// Steps through the controls with wrap-around until one is visible, enabled and a tab stop. With
// 11 controls, a step forward from 10 gives (10 + 1 + 11) % 11 = 0 and a step back from 0 gives
// 10. When no control has the focus, starting at -1 or 11 makes the first try the first or last
// control. After n tries without a match the focus stays where it is.
void move_focus(int step) {
  const int n = static_cast<int>(center.controls.size());
  int i = index_of_window(GetFocus());
  if (i < 0) i = step > 0 ? -1 : n;
  for (int tries = 0; tries < n; ++tries) {
    i = (i + step + n) % n;
    HWND control = center.controls[i];
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if ((style & WS_TABSTOP) && IsWindowVisible(control) && IsWindowEnabled(control)) {
      // Makes focus rectangles visible, as Windows may hide them until the keyboard is used.
      SendMessageA(center.window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      SetFocus(control);
      return;
    }
  }
}

LRESULT CALLBACK center_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      center.window = window;
      create_controls(window, reinterpret_cast<const CREATESTRUCTA*>(lparam)->hInstance);
      // The picture box has the first focus. Its entry must stay in the design table, as the index
      // is used unchecked.
      center.saved_focus = center.controls[index_of_id(IdPicture1)];
      return 0;
    case WM_COMMAND:
      on_command(window, LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_SETCURSOR:
      // A child's WM_SETCURSOR reaches its parent first, and TRUE stops the child from setting its
      // own cursor, so the wait cursor stays over the text box.
      if (reinterpret_cast<HWND>(wparam) == GetDlgItem(window, IdTxtInfo)) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        // Only a focus on one of the controls is remembered; otherwise the earlier choice is kept.
        if (index_of_window(GetFocus()) >= 0) center.saved_focus = GetFocus();
      } else if (center.saved_focus) {
        SetFocus(center.saved_focus);
      }
      // DefWindowProcA would give the focus to the window itself on activation, so the message
      // ends here.
      return 0;
    case WM_SETFOCUS:
      if (center.saved_focus) SetFocus(center.saved_focus);
      return 0;
    case WM_DESTROY:
      center.sounds.remove_temp_copies();
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool register_center(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = center_proc;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_AIRLINER), IMAGE_ICON, 32, 32, 0));
  wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_AIRLINER), IMAGE_ICON, 16, 16, 0));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour used as a class brush has to be given as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = CenterClass;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace

HWND create_center(HINSTANCE instance, int show) {
  if (!register_center(instance) || !register_picture_box(instance) || !register_sound_box(instance)) return nullptr;
  center.sounds.load(instance);

  const ScreenDpi dpi = screen_dpi();
  // The design gives the client area, 605 x 665 pixels at 96 dots per inch. AdjustWindowRectEx
  // grows it outwards by the frame and caption, making left and top negative, hence the
  // subtractions below.
  RECT frame{0, 0, twips_to_pixels(ClientWidthTwips, dpi.x), twips_to_pixels(ClientHeightTwips, dpi.y)};
  AdjustWindowRectEx(&frame, CenterStyle, FALSE, CenterExStyle);
  HWND window =
      CreateWindowExA(CenterExStyle, CenterClass, CenterCaption, CenterStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) return nullptr;
  // The class icons, also set on the window so that task switchers and inspectors see them.
  SendMessageA(window, WM_SETICON, ICON_BIG, GetClassLongPtrA(window, GCLP_HICON));
  SendMessageA(window, WM_SETICON, ICON_SMALL, GetClassLongPtrA(window, GCLP_HICONSM));
  ShowWindow(window, show);
  UpdateWindow(window);
  SetFocus(center.saved_focus);
  return window;
}

// Returns true for a key it has handled. Ctrl+Tab is left alone; GetKeyState is negative while a
// key is down.
bool center_translate_key(const MSG& message) {
  if (message.message != WM_KEYDOWN || !center.window) return false;
  if (message.hwnd != center.window && !IsChild(center.window, message.hwnd)) return false;
  if (message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
    move_focus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return true;
  }
  if (message.wParam == VK_RETURN && message.hwnd == GetDlgItem(center.window, IdCmdSearch)) {
    // BM_CLICK makes the button send BN_CLICKED, so Enter takes the same path through on_command
    // as the mouse.
    SendMessageA(message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

}  // namespace catalogue
