/*
 * Implements a window class in which each window owns one COM picture. The picture is loaded on
 * WM_CREATE, its pointer is kept in the window's GWLP_USERDATA slot, read by each paint and
 * released on WM_DESTROY. A failed load leaves the slot null; the window is still created and
 * paints as a plain button-face area.
 */
#include "picture_box.h"

#include <ocidl.h>
#include <olectl.h>

namespace catalogue {
namespace {

// Returns a picture with one reference that the caller must release, or null when a step fails.
IPicture* load_picture(HINSTANCE instance, int resource) {
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(resource), MAKEINTRESOURCEA(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;
  const DWORD size = SizeofResource(instance, found);

  // The loader reads from a stream; give it a movable copy of the resource.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  void* target = GlobalLock(copy);
  CopyMemory(target, bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  // TRUE hands the memory block to the stream, which frees it on its last release. If the call
  // fails, the block still belongs to this function and must be freed here.
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
    GlobalFree(copy);
    return nullptr;
  }
  IPicture* picture = nullptr;
  if (FAILED(
          OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)))) {
    picture = nullptr;
  }
  stream->Release();
  return picture;
}

void paint(HWND box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box, &ps);
  RECT client;
  GetClientRect(box, &client);
  auto* picture = reinterpret_cast<IPicture*>(GetWindowLongPtrA(box, GWLP_USERDATA));
  OLE_HANDLE handle = 0;
  BITMAP bitmap{};
  // The handle is borrowed from the picture and must not be deleted here. GetObjectA supplies the
  // size in pixels for the copy.
  if (picture && SUCCEEDED(picture->get_Handle(&handle)) &&
      GetObjectA(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof bitmap, &bitmap)) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
    BitBlt(dc, 0, 0, bitmap.bmWidth, bitmap.bmHeight, source, 0, 0, SRCCOPY);  // the window clips it
    // The bitmap has to leave the memory DC before that DC is deleted, so that the next paint can
    // select it again.
    SelectObject(source, old);
    DeleteDC(source);
    // Takes the drawn area out of the clip region, so the fill cannot cover the picture. For a 200
    // by 150 picture in a 300 by 200 box, it colours the right 100 columns and the bottom 50 rows.
    ExcludeClipRect(dc, 0, 0, bitmap.bmWidth, bitmap.bmHeight);
  }
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));  // only where no picture lies
  EndPaint(box, &ps);
}

LRESULT CALLBACK picture_box_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      // The creation parameter holds the resource number itself, not a pointer to it.
      const int resource = static_cast<int>(reinterpret_cast<INT_PTR>(create->lpCreateParams));
      SetWindowLongPtrA(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(load_picture(create->hInstance, resource)));
      return 0;
    }
    case WM_DESTROY:
      if (auto* picture = reinterpret_cast<IPicture*>(GetWindowLongPtrA(box, GWLP_USERDATA))) picture->Release();
      // Clearing the slot keeps a later message from finding the released pointer.
      SetWindowLongPtrA(box, GWLP_USERDATA, 0);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(box);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT:
      paint(box);
      return 0;
  }
  return DefWindowProcA(box, message, wparam, lparam);
}

}  // namespace

bool register_picture_box(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = picture_box_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = PictureBoxClass;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace catalogue
