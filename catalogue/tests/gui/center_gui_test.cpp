// GUI tests of the real kestrava.exe, run under Wine on a display of its own (run_gui_tests.sh).
// Each test starts the program, drives it from outside as a user and a window inspector would
// (window queries, messages, synthetic mouse and keyboard input) and closes it again.
//
// Arguments after the GoogleTest flags: KESTRAVA_EXE RECORDER_EXE RECEIVED_DIR MEDIA_DIR, all as
// Windows paths. "--stage" instead starts the program, ticks every box, presses "Search now"
// and leaves the window open for a screenshot; "--close" closes it again.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue_text.h"
#include "control_ids.h"
#include "resource.h"
#include "stored_object_fixtures.h"

namespace {

using namespace catalogue;
using namespace std::chrono_literals;

// Paths from the command line, set once by wmain before the tests or the staging run start. The
// "--close" run returns before they are set and uses none of them.
struct Config {
  std::wstring kestrava, recorder, received, media;
} config;

constexpr wchar_t CenterClass[] = L"KestravaCenter";
constexpr wchar_t WavProgId[] = L"KestravaTest.Recorder";

// Polls about every 20 ms until the condition holds or the limit has passed. The condition is
// tested before the clock, so it runs at least once, and once more after the last sleep. It may
// also store what it finds, as the searches for windows and menus below do.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Reads the text of another process's window with two messages, each limited to 2 seconds, so a
// hung program cannot block the test. A failure of the first gives the marker text; a failure of
// the second leaves got at 0 and gives an empty string.
std::wstring text_of(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return L"<hung>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  // The count passed in includes the terminator, but the count that comes back does not; the
  // resize below cuts the spare character off.
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                      &got);
  text.resize(got);
  return text;
}

// Widens char by char, which is right for ASCII only; the catalogue texts are held to ASCII by
// their own test.
std::wstring widen(std::string_view s) { return std::wstring(s.begin(), s.end()); }

struct ScreenDpi {
  int x, y;
};
ScreenDpi screen_dpi() {
  HDC dc = GetDC(nullptr);
  const ScreenDpi dpi{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
  ReleaseDC(nullptr, dc);
  return dpi;
}
// A twip is 1/1440 inch, and adding 720 rounds to the nearest pixel. At 96 dpi 4695 twips give
// (450720 + 720) / 1440 = 313; at 120 dpi 495 twips give (59400 + 720) / 1440 = 41.
int px(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

RECT rect_in_parent(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // A RECT is laid out as two POINTs, so a count of 2 maps both corners from the screen to the
  // parent's client area, where the design's positions are measured.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

POINT centre_on_screen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void mouse_at(POINT p) { SetCursorPos(p.x, p.y); }

// Clicks where the cursor is, so mouse_at must come first. Two clicks 40 ms apart fall well within
// the usual double-click time.
void mouse_buttons(DWORD down, DWORD up, int clicks) {
  for (int i = 0; i < clicks; ++i) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = down;
    in[1].mi.dwFlags = up;
    SendInput(2, in, sizeof(INPUT));
    std::this_thread::sleep_for(40ms);
  }
}

// The key goes to whatever has the keyboard at that moment, so the target control or menu must
// have it already. The call returns before the program has handled the key.
void press_key(WORD vk) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

// The .wav handler of the test's own prefix: the recorder, told where to put what it receives.
void register_recorder() {
  // Each path is quoted so that a blank in it does not split the command line. The shell puts the
  // opened file in place of %1.
  const std::wstring command = L"\"" + config.recorder + L"\" \"" + config.received + L"\" \"%1\"";
  // The registry takes the size in bytes with the terminator counted, hence two bytes for each
  // wide character.
  RegSetKeyValueW(HKEY_CLASSES_ROOT, L".wav", nullptr, REG_SZ, WavProgId, (lstrlenW(WavProgId) + 1) * 2);
  const std::wstring key = std::wstring(WavProgId) + L"\\shell\\open\\command";
  RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, command.c_str(),
                  static_cast<DWORD>((command.size() + 1) * 2));
}

// Removes the extension and the handler's class. The fixture's SetUp registers both again, so a
// test that calls this has nothing to undo.
void unregister_recorder() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L".wav");
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L".wav");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, WavProgId);
  RegDeleteKeyW(HKEY_CLASSES_ROOT, WavProgId);
}

// Returns an empty vector when the file cannot be opened. Sharing for reading only makes the open
// fail while another process has the file open for writing, so a polling caller sees nothing until
// the writer has closed it.
std::vector<char> read_file(const std::wstring& path) {
  std::vector<char> bytes;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(f, nullptr));
  DWORD got = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  bytes.resize(got);
  CloseHandle(f);
  return bytes;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The tests expect the recorder to number its deliveries from 0 in an emptied folder, with the
// received bytes in .wav and the path it was given in .path.
std::wstring received(int n, const wchar_t* ext) { return config.received + L"\\received-" + std::to_wstring(n) + ext; }

// Clears numbers 0 to 99, so that deliveries of an earlier test are not taken for new ones.
// Deleting a file that is not there simply fails.
void clear_received() {
  for (int n = 0; n < 100; ++n) {
    DeleteFileW(received(n, L".wav").c_str());
    DeleteFileW(received(n, L".path").c_str());
  }
}

// A running kestrava.exe, started and ended by the test.
class Kestrava {
 public:
  // Waits for the program to become idle, then for its window, then for the focus. A constructor
  // cannot use the ASSERT_ macros, so a failure is only recorded and window() stays null; a test
  // must check window() before it goes on.
  explicit Kestrava(const std::wstring& exe = config.kestrava) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into the command line, so it gets a string of its own and not a
    // constant.
    std::wstring command = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_)) {
      ADD_FAILURE() << "cannot start kestrava.exe: error " << GetLastError();
      return;
    }
    WaitForInputIdle(process_.hProcess, 10000);
    wait_until([&] { return (window_ = find_window()) != nullptr; }, 30000ms);
    if (!window_) {
      ADD_FAILURE() << "kestrava.exe showed no window";
      return;
    }
    bring_to_front();
  }

  // Ends the program however the test is left, a failed ASSERT_ included. After close() window_ is
  // null, so no second WM_CLOSE is posted, and the wait returns at once if the process has ended.
  // A program still running after 10 seconds counts as a failure and is killed, so that it cannot
  // disturb the next test.
  ~Kestrava() {
    if (!process_.hProcess) return;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "kestrava.exe did not end when its window was closed";
      TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  // Closes the window and waits for the program to end; true when it ended.
  bool close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0;
    // Only the window is forgotten; the process handles stay open for the destructor to close.
    window_ = nullptr;
    return ended;
  }

  HWND window() const { return window_; }

  // Being in the foreground is not enough, because the tests read the focused control and send
  // keys to it; so this also waits until the program's thread has a focus. After 10 seconds it
  // goes on regardless.
  void bring_to_front() {
    SetForegroundWindow(window_);
    wait_until([&] { return GetForegroundWindow() == window_ && focus() != nullptr; }, 10000ms);
  }
  HWND control(int id) const { return GetDlgItem(window_, id); }

  // GetFocus reports only on the calling thread's own input queue, so the program's main thread is
  // queried by its id. Null means that no window there has the focus or that the query failed.
  HWND focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(process_.dwThreadId, &info) ? info.hwndFocus : nullptr;
  }

  // WM_NULL asks nothing of the window; an answer within a second shows that its thread still
  // takes messages.
  bool responsive() const {
    DWORD_PTR ignored;
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored) != 0;
  }

  void set_check(int id, bool checked) {
    // BM_CLICK toggles, so the state is read first: clicking a box that is already as wanted would
    // undo it.
    const bool now = SendMessageW(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (now != checked) SendMessageW(control(id), BM_CLICK, 0, 0);  // a click, as the user toggles it
  }

  // Sets all three boxes each time, so the outcome does not depend on earlier calls. The clicks
  // are sent, not posted: each returns after the program has handled it, and the text can be read
  // without waiting.
  std::wstring search(bool boeing, bool airbus, bool other) {
    set_check(IdChkBoeing, boeing);
    set_check(IdChkAirbus, airbus);
    set_check(IdChkOtherPanels, other);
    SendMessageW(control(IdCmdSearch), BM_CLICK, 0, 0);
    return text_of(control(IdTxtInfo));
  }

  // Tab from the focused control; returns the control that has the focus afterwards.
  HWND tab() {
    HWND before = focus();
    // Posted so that the key passes through the program's message loop; a sent message would go
    // straight to the window procedure. If the focus does not move within 5 seconds, the same
    // control is returned.
    PostMessageW(before ? before : window_, WM_KEYDOWN, VK_TAB, 0);
    wait_until([&] { return focus() != before; }, 5000ms);
    return focus();
  }

 private:
  HWND find_window() const {
    std::pair<DWORD, HWND> s{process_.dwProcessId, nullptr};
    EnumWindows(&Kestrava::match, reinterpret_cast<LPARAM>(&s));
    return s.second;
  }

  // The parameter carries the wanted process id and a slot for the result. The process is checked
  // because another copy may be running, and a hidden window is passed over, so the constructor
  // keeps polling until the window is shown. FALSE stops the enumeration at the first match.
  static BOOL CALLBACK match(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<std::pair<DWORD, HWND>*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t name[64];
    GetClassNameW(w, name, 64);
    if (pid == s->first && lstrcmpW(name, CenterClass) == 0 && IsWindowVisible(w)) {
      s->second = w;
      return FALSE;
    }
    return TRUE;
  }

  // Starts zeroed: a null hProcess tells the destructor that the program was never started.
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// The design, as the window must show it (twips; tab order; texts exactly).
struct ExpectedControl {
  const char* name;
  int id;
  const wchar_t* window_class;
  int left, top, width, height;
  const wchar_t* text;
  bool tab_stop;
};

const wchar_t* const Intro =
    L"Welcome in my KESTRAVA. At this moment you can see all my FS2002 and FS2000 panels in it. In the future i "
    L"will provide a link to this panels. You can scroll down with your mouse in the text box! Below you can also "
    L"see 3 white boxes. This boxes provides GPWS sounds, who are included in almost all my panels!";

// The rows stand in the order of the window's child controls, which is also the tab order. The
// test of places and texts compares each control with the sibling before it, so a row moved here
// fails there.
const ExpectedControl Design[] = {
    {"intro", IdIntro, L"Static", 1800, 120, 4695, 1215, Intro, false},
    {"Picture1", IdPicture1, L"KestravaPictureBox", 1080, 1440, 6135, 4695, L"", true},
    {"chkboeing", IdChkBoeing, L"Button", 1080, 6240, 2415, 735, L"My Boeing panels", true},
    {"chkairbus", IdChkAirbus, L"Button", 1080, 6960, 2415, 615, L"My Airbus panels", true},
    {"chkotherpanels", IdChkOtherPanels, L"Button", 1080, 7680, 2415, 615, L"My other panels", true},
    {"txtinfo", IdTxtInfo, L"Edit", 3600, 6240, 3615, 2175, L"Program is running, created by Quenmar\r\n", true},
    {"cmdsearch", IdCmdSearch, L"Button", 1080, 8520, 6135, 615, L"Search now", true},
    {"Label1", IdLabel1, L"Static", 1080, 9360, 3615, 495, L"Version 1.00.0003", false},
    {"OLE1", IdOle1, L"KestravaSoundBox", 4920, 9360, 495, 495, L"", true},
    {"OLE2", IdOle2, L"KestravaSoundBox", 5640, 9360, 495, 495, L"", true},
    {"OLE3", IdOle3, L"KestravaSoundBox", 6360, 9360, 495, 495, L"", true},
};

// Position and size are converted separately, so each is rounded by itself. A missing control ends
// this function only; the calling test goes on.
void expect_design_geometry(const Kestrava& k) {
  const ScreenDpi dpi = screen_dpi();
  for (const ExpectedControl& c : Design) {
    SCOPED_TRACE(c.name);
    HWND w = k.control(c.id);
    ASSERT_TRUE(w);
    const RECT r = rect_in_parent(w);
    EXPECT_EQ(r.left, px(c.left, dpi.x));
    EXPECT_EQ(r.top, px(c.top, dpi.y));
    EXPECT_EQ(r.right - r.left, px(c.width, dpi.x));
    EXPECT_EQ(r.bottom - r.top, px(c.height, dpi.y));
  }
}

TEST(CenterWindow, StyleAndClientSize) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  const LONG style = GetWindowLongW(k.window(), GWL_STYLE), ex = GetWindowLongW(k.window(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_THICKFRAME) << "sizable";
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a test
  // for nonzero would pass on a border alone.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU) << "close box";
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << "small title bar";
  EXPECT_EQ(GetMenu(k.window()), nullptr);
  EXPECT_FALSE(IsWindowUnicode(k.window())) << "an ANSI window, which Windows 98 and ME can make";
  // Wine sends neither WM_GETICON nor WM_GETFONT across processes; kestrava_resources_test
  // covers the icon.
  RECT client;
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  GetClientRect(k.window(), &client);
  const ScreenDpi dpi = screen_dpi();
  EXPECT_EQ(client.right, px(9075, dpi.x));
  EXPECT_EQ(client.bottom, px(9975, dpi.y));
  // Plain figures as a check on px itself: 9075 * 96 / 1440 = 605 and 9975 * 96 / 1440 = 665.
  if (dpi.x == 96 && dpi.y == 96) {
    EXPECT_EQ(client.right, 605);
    EXPECT_EQ(client.bottom, 665);
  }
}

TEST(CenterWindow, ControlsAtTheirDesignedPlacesWithTheirTexts) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  expect_design_geometry(k);
  // Null for the first row: no sibling may stand before the first control, and GetWindow returns
  // null there.
  HWND previous = nullptr;
  for (const ExpectedControl& c : Design) {
    SCOPED_TRACE(c.name);
    HWND w = k.control(c.id);
    ASSERT_TRUE(w);
    wchar_t name[64];
    GetClassNameW(w, name, 64);
    // Window class names do not depend on case, so neither does the comparison.
    EXPECT_EQ(lstrcmpiW(name, c.window_class), 0) << "class";
    EXPECT_EQ(text_of(w), c.text);
    EXPECT_FALSE(IsWindowUnicode(w)) << "an ANSI control";
    EXPECT_EQ((GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) != 0, c.tab_stop);
    // The controls stand in tab order among the window's children.
    EXPECT_EQ(GetWindow(w, GW_HWNDPREV), previous);
    previous = w;
  }
  for (int id : {IdChkBoeing, IdChkAirbus, IdChkOtherPanels}) {
    HWND box = k.control(id);
    // The low bits of a button's style hold its kind as a number, not as flags. BS_PUSHBUTTON,
    // used below, is 0 and can be recognised only by comparing the masked value.
    EXPECT_EQ(GetWindowLongW(box, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  }
  const LONG edit = GetWindowLongW(k.control(IdTxtInfo), GWL_STYLE);
  EXPECT_TRUE(edit & ES_MULTILINE);
  EXPECT_FALSE(edit & (ES_READONLY | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL)) << "editable, wraps, no scroll bars";
  EXPECT_EQ(GetWindowLongW(k.control(IdCmdSearch), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "not the default";
  EXPECT_TRUE(GetWindowLongW(k.control(IdPicture1), GWL_EXSTYLE) & WS_EX_STATICEDGE) << "thin sunken frame";
  for (int id : {IdOle1, IdOle2, IdOle3}) EXPECT_TRUE(GetWindowLongW(k.control(id), GWL_STYLE) & WS_BORDER);
}

TEST(CenterWindow, ResizingMovesNoControl) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  RECT frame;
  GetWindowRect(k.window(), &frame);
  // One size is larger than the designed window and one far smaller than its controls need.
  // SetWindowPos returns after the program has handled the change, so the places can be compared
  // at once.
  for (SIZE size : {SIZE{frame.right - frame.left + 200, frame.bottom - frame.top + 80}, SIZE{300, 250}}) {
    SetWindowPos(k.window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    expect_design_geometry(k);
  }
}

TEST(CenterWindow, FirstFocusAndTabOrder) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  EXPECT_EQ(k.focus(), k.control(IdPicture1));
  // Begins after the picture box, which has the first focus, and ends on it to show that Tab wraps
  // round. The two static controls are no tab stops and so do not appear.
  const int order[] = {IdChkBoeing, IdChkAirbus, IdChkOtherPanels, IdTxtInfo, IdCmdSearch,
                       IdOle1,      IdOle2,      IdOle3,           IdPicture1};
  for (int id : order) EXPECT_EQ(k.tab(), k.control(id)) << "expected control " << id;
}

// The keyboard alone: Space ticks the focused check box, Enter on "Search now" presses it.
TEST(CenterWindow, KeyboardTicksAndSearches) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  // From the picture box, three tabs pass the first two check boxes and stop on the third.
  for (int i = 0; i < 3; ++i) k.tab();
  ASSERT_EQ(k.focus(), k.control(IdChkOtherPanels));
  press_key(VK_SPACE);
  EXPECT_TRUE(wait_until([&] { return SendMessageW(k.control(IdChkOtherPanels), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  // Two tabs: the text box comes between the last check box and the button.
  k.tab();
  k.tab();
  ASSERT_EQ(k.focus(), k.control(IdCmdSearch));
  PostMessageW(k.control(IdCmdSearch), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(wait_until(
      [&] { return text_of(k.control(IdTxtInfo)) == L"This option is not not available at this moment.\r\n"; }));
}

// Cursor handles belong to each process under Wine, so the test compares the cursor the
// program sets over each control: one over the text box, the same arrow everywhere else.
TEST(CenterWindow, HourglassOverTheTextBoxOnly) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  auto cursor_over = [&](int id) {
    POINT p = centre_on_screen(k.control(id));
    // Going one pixel off and back makes a mouse movement even when the pointer was already at the
    // centre, so the program gets a chance to set its cursor.
    mouse_at({p.x + 1, p.y + 1});
    mouse_at(p);
    CURSORINFO info{};
    info.cbSize = sizeof info;
    HCURSOR seen = nullptr;
    // The cursor counts as settled when two readings in a row, 20 ms apart, agree. The pause and
    // the fresh reading afterwards pick up a change that came late.
    wait_until(
        [&] {
          GetCursorInfo(&info);
          if (info.hCursor == seen) return true;  // settled
          seen = info.hCursor;
          return false;
        },
        5000ms);
    std::this_thread::sleep_for(100ms);
    GetCursorInfo(&info);
    return info.hCursor;
  };
  const HCURSOR over_picture = cursor_over(IdPicture1);
  const HCURSOR over_text = cursor_over(IdTxtInfo);
  const HCURSOR over_button = cursor_over(IdCmdSearch);
  // The second visit, after the button, shows that the cursor changes back and not just once.
  const HCURSOR over_text_again = cursor_over(IdTxtInfo);
  EXPECT_NE(over_text, over_button) << "the hourglass over txtinfo";
  EXPECT_EQ(over_text, over_text_again);
  EXPECT_EQ(over_picture, over_button) << "the arrow elsewhere";
}

struct SearchCase {
  bool boeing, airbus, other;
  std::size_t lines;
};

TEST(CatalogueSearch, EveryCheckStateCombination) {
  // The line counts are sums of 44 rows, 12 rows and 1 message line, so all three ticks give 57.
  // One program runs all the cases, so text left over from one case would show in the next.
  const SearchCase cases[] = {
      {false, false, false, 0}, {true, false, false, 44}, {false, true, false, 12}, {false, false, true, 1},
      {true, true, false, 56},  {true, false, true, 45},  {false, true, true, 13},  {true, true, true, 57},
  };
  Kestrava k;
  ASSERT_TRUE(k.window());
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "boeing " << c.boeing << " airbus " << c.airbus << " other " << c.other);
    const std::wstring text = k.search(c.boeing, c.airbus, c.other);
    // The reference comes from calling catalogue_text here, so the number of lines and the fixed
    // start and end are checked separately below.
    EXPECT_EQ(text, widen(catalogue_text({c.boeing, c.airbus, c.other})));
    std::size_t lines = 0;
    for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, c.lines);
    // Comparing with the tick works both ways: the message must end the text when its box is
    // ticked and must not when it is clear.
    EXPECT_EQ(c.other, text.ends_with(L"This option is not not available at this moment.\r\n"));
    EXPECT_EQ(c.boeing, text.starts_with(L"-Boeing "));
  }
}

TEST(CatalogueSearch, TypedTextIsDiscardedByTheNextSearch) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  HWND info = k.control(IdTxtInfo);
  auto type = [&](const wchar_t* text) {
    const std::wstring before = text_of(info);
    // The characters are posted one by one and arrive later. The wait looks at the length only, so
    // it does not matter where the caret puts them.
    for (const wchar_t* c = text; *c; ++c) PostMessageW(info, WM_CHAR, *c, 1);
    EXPECT_TRUE(wait_until([&] { return text_of(info).size() == before.size() + lstrlenW(text); }));
  };
  type(L"typed before any search");
  EXPECT_EQ(k.search(false, false, false), L"") << "the greeting and the typing are gone";
  const std::wstring first = k.search(true, false, true);
  type(L" and more");
  EXPECT_NE(text_of(info), first);
  // The same ticks must give back exactly the text from before the typing.
  EXPECT_EQ(k.search(true, false, true), first);
}

// How a box is activated in a case below.
enum class Activation { DoubleClick, EnterWithFocus, MenuPlay };

struct SoundCase {
  int id;
  const wchar_t* wav;    // the media file it holds
  const wchar_t* label;  // the name the handler sees
  Activation how;
};

// Carries out one activation and returns without waiting for the handler; the caller waits for the
// delivery. A failed ASSERT_ in here leaves this function only.
void activate(Kestrava& k, const SoundCase& c) {
  HWND box = k.control(c.id);
  k.bring_to_front();  // the handler started by the previous case may have taken it
  switch (c.how) {
    case Activation::DoubleClick:
      mouse_at(centre_on_screen(box));
      mouse_buttons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
      break;
    case Activation::EnterWithFocus:
      SendMessageW(k.control(IdCmdSearch), BM_CLICK, 0, 0);  // focus on the button, then tab along
      // From the button the first box is one tab away and the third box three. The limit of four
      // ends the loop when the focus never arrives.
      for (int tabs = 0; tabs < 4 && k.focus() != box; ++tabs) k.tab();
      ASSERT_EQ(k.focus(), box);
      PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
      break;
    case Activation::MenuPlay: {
      mouse_at(centre_on_screen(box));
      mouse_buttons(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1);
      HWND menu = nullptr;
      // #32768 is the system's window class for pop-up menus. The condition also stores the
      // handle, and a menu window that is not visible does not count.
      ASSERT_TRUE(wait_until([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }))
          << "no pop-up menu";
      std::this_thread::sleep_for(300ms);  // the menu takes the keyboard once its loop runs
      press_key('P');                      // the menu's "&Play"
      break;
    }
  }
}

class SoundBoxes : public testing::Test {
 protected:
  // Runs before each test of the fixture, so the handler is there even after a test that removed
  // it, and deliveries are numbered from 0 again.
  void SetUp() override {
    register_recorder();
    clear_received();
  }
  void TearDown() override { clear_received(); }
};

TEST_F(SoundBoxes, ActivationHandsTheWholeWavToTheDesktopHandler) {
  // The cases double-click each box and use each way of activation at least once. One program
  // handles all six in turn, so the deliveries are numbered 0 to 5.
  const SoundCase cases[] = {
      {IdOle1, L"minimums.wav", L"MUOR_md-Minimums.wav", Activation::DoubleClick},
      {IdOle2, L"sink_rate_pull_up.wav", L"gpws_snkrtpu.wav", Activation::DoubleClick},
      {IdOle3, L"one_hundred.wav", L"gpws_100.wav", Activation::DoubleClick},
      {IdOle1, L"minimums.wav", L"MUOR_md-Minimums.wav", Activation::EnterWithFocus},
      {IdOle2, L"sink_rate_pull_up.wav", L"gpws_snkrtpu.wav", Activation::EnterWithFocus},
      {IdOle3, L"one_hundred.wav", L"gpws_100.wav", Activation::MenuPlay},
  };
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The paths are collected while the program runs and looked at after it has closed, which is
  // when the temporary copies must be gone.
  std::vector<std::wstring> copies;
  {
    Kestrava k;
    ASSERT_TRUE(k.window());
    int n = 0;
    for (const SoundCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "box " << c.id << " activation " << static_cast<int>(c.how));
      activate(k, c);
      // The .wav is read as soon as the .path exists, so the recorder must have finished the .wav
      // before it creates the .path.
      ASSERT_TRUE(wait_until([&] { return exists(received(n, L".path")); }, 30000ms)) << "the handler got nothing";
      EXPECT_EQ(read_file(received(n, L".wav")), read_file(config.media + L"\\" + c.wav)) << "exact WAV bytes";
      const std::vector<char> raw = read_file(received(n, L".path"));
      // Two bytes make one wide character. The text must carry no terminator, or the ends_with
      // check below would fail.
      const std::wstring path(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / 2);
      // <temp>\kestrava-<32 hex digits>\<label>
      const std::wstring prefix = std::wstring(temp) + L"kestrava-";
      EXPECT_EQ(lstrcmpiW(path.substr(0, prefix.size()).c_str(), prefix.c_str()), 0) << "in the user's temp folder";
      // The next backslash must stand exactly 32 characters after the prefix; 32 hex digits of 4
      // bits each make 128 bits.
      EXPECT_EQ(path.find(L'\\', prefix.size()), prefix.size() + 32) << "a random 128-bit folder name";
      EXPECT_TRUE(path.ends_with(std::wstring(L"\\") + c.label));
      copies.push_back(path);
      EXPECT_TRUE(k.responsive());
      // Moves on to the next number, which must still be free now and is the one the next case
      // waits for.
      EXPECT_FALSE(exists(received(++n, L".path"))) << "one activation, one hand-over";
    }
    // Closed here and not left to the destructor, so that a program that does not end stops the
    // test before the copies are looked for.
    ASSERT_TRUE(k.close());
  }
  for (const std::wstring& copy : copies) {
    EXPECT_FALSE(exists(copy)) << "temporary copy left behind";
    EXPECT_FALSE(exists(copy.substr(0, copy.rfind(L'\\')))) << "temporary folder left behind";
  }
}

// Walks through all top-level windows of the class, each search continuing after the last window
// found. The process check keeps out menus and dialogs of other programs on the same display.
HWND find_visible(const wchar_t* window_class, DWORD pid) {
  for (HWND w = FindWindowW(window_class, nullptr); w; w = FindWindowExW(nullptr, w, window_class, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// EnumChildWindows also visits children of children, so the edit field is found however deep it
// lies in the dialog. Without a match the result is left untouched, so the caller must start with
// null.
BOOL CALLBACK find_edit(HWND w, LPARAM found) {
  wchar_t name[16];
  GetClassNameW(w, name, 16);
  if (lstrcmpiW(name, L"Edit") != 0 || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(found) = w;
  return FALSE;
}

// The menu's second item saves the stored WAV file, whole, where the user chooses.
TEST_F(SoundBoxes, SaveSoundAsWritesTheStoredFile) {
  const std::wstring target = config.received + L"\\saved.wav";
  // A file left by an earlier run could satisfy the wait at the end before anything has been
  // saved.
  DeleteFileW(target.c_str());
  Kestrava k;
  ASSERT_TRUE(k.window());
  DWORD pid = 0;
  GetWindowThreadProcessId(k.window(), &pid);
  mouse_at(centre_on_screen(k.control(IdOle2)));
  mouse_buttons(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1);
  ASSERT_TRUE(wait_until([&] { return find_visible(L"#32768", pid) != nullptr; })) << "no pop-up menu";
  std::this_thread::sleep_for(300ms);
  press_key('S');  // "&Save sound as..."
  HWND dialog = nullptr;
  ASSERT_TRUE(wait_until([&] { return (dialog = find_visible(L"#32770", pid)) != nullptr; }, 30000ms))
      << "no save dialog";
  HWND name = nullptr;
  // The dialog may be visible before its controls are, so the name field is polled for as well.
  ASSERT_TRUE(wait_until([&] {
    EnumChildWindows(dialog, find_edit, reinterpret_cast<LPARAM>(&name));
    return name != nullptr;
  }));
  EXPECT_EQ(text_of(name), L"gpws_snkrtpu.wav") << "offers the package label";
  // For WM_SETTEXT the system carries the text over to the other process, so a pointer from this
  // one may be passed.
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
  // Acts as a press of the dialog's OK button. It is posted so that the test need not wait inside
  // the call while the dialog does its work.
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  const std::vector<char> wanted = read_file(config.media + L"\\sink_rate_pull_up.wav");
  // The file can exist before it is complete, so the wait compares the whole content and not just
  // its presence.
  EXPECT_TRUE(wait_until([&] { return read_file(target) == wanted; }, 30000ms)) << "saved file differs";
  EXPECT_TRUE(k.responsive());
  DeleteFileW(target.c_str());
}

TEST_F(SoundBoxes, SingleClickOnlyTakesTheFocus) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  for (int id : {IdOle1, IdOle2, IdOle3}) {
    mouse_at(centre_on_screen(k.control(id)));
    mouse_buttons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 1);
    EXPECT_TRUE(wait_until([&] { return k.focus() == k.control(id); }, 5000ms));
    std::this_thread::sleep_for(600ms);  // past the double-click time, so the next box is a new click
  }
  // Gives a handler started by mistake time to deliver before its absence is checked.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(exists(received(0, L".path"))) << "a single click played a sound";
}

TEST_F(SoundBoxes, WithoutAHandlerTheWindowStaysResponsive) {
  unregister_recorder();
  Kestrava k;
  ASSERT_TRUE(k.window());
  mouse_at(centre_on_screen(k.control(IdOle2)));
  mouse_buttons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(k.responsive());
  // A full search shows that the window still carries out commands, which is more than answering a
  // message.
  EXPECT_EQ(k.search(false, false, true), L"This option is not not available at this moment.\r\n");
  EXPECT_FALSE(exists(received(0, L".path")));
}

// The client area of a window as the screen shows it.
class ScreenCapture {
 public:
  // Copies pixels from the screen and not from the window, so whatever lies over the window is
  // captured too; the window must be in front and already painted. The copy is kept in pixels_,
  // and the methods below work from it alone.
  explicit ScreenCapture(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    width_ = r.right, height_ = r.bottom;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height stores the rows from the top down, so pixel x, y is at y * width_ + x.
    // At 32 bits a pixel the rows need no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width_, height_, screen, origin.x, origin.y, SRCCOPY);
    // GDI may hold drawing calls back in a batch, so they are flushed before the bits are read
    // directly.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    pixels_.assign(p, p + width_ * height_);
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one is put back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  int width() const { return width_; }
  // The top byte of a 32-bit BI_RGB pixel carries no colour and is masked out. The caller must
  // keep x and y inside the capture.
  bool white(int x, int y) const { return (pixels_[y * width_ + x] & 0xFFFFFF) == 0xFFFFFF; }
  // Pixels that are not white in the columns [left, right).
  int ink(int left, int right) const {
    int n = 0;
    for (int y = 0; y < height_; ++y) {
      // The columns are clamped to the capture, so a range may reach past either side.
      for (int x = std::max(left, 0); x < std::min(right, width_); ++x) n += !white(x, y);
    }
    return n;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

struct BoxPictureCase {
  int id;
  int picture_width;  // pixels, at 96 dots per inch
};

const BoxPictureCase BoxPictures[] = {{IdOle1, 150}, {IdOle2, 115}, {IdOle3, 92}};

// Moves a box onto the window's empty background, beside the designed controls, at the size of
// its picture (its frame around it), and waits until it has painted.
void show_whole_picture(Kestrava& k, HWND box, int picture_width) {
  RECT frame;
  GetWindowRect(k.window(), &frame);
  // The box goes to x = 620, beyond the designed client width of 605 pixels at 96 dpi, so the
  // window is widened first. With 200 pixels more it is 805 wide, and the widest box ends at 620 +
  // 152 = 772.
  SetWindowPos(k.window(), nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
  // The added 2 is the one-pixel frame on both sides, so the client area is exactly the picture: a
  // width of 150 makes a box of 152. HWND_TOP lays it over a box that an earlier call left in the
  // same place.
  SetWindowPos(box, HWND_TOP, 620, 20, picture_width + 2, 51 + 2, 0);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  std::this_thread::sleep_for(700ms);
}

// At its designed size a box shows the top-left corner of its picture: plain white. Made as
// large as its picture it shows the file-type icon, centred, and the label below it.
TEST(SoundBoxPictures, EachBoxDrawsItsStoredPictureCutAtItsEdges) {
  Kestrava k;
  ASSERT_TRUE(k.window());
  for (const BoxPictureCase& c : BoxPictures) {
    SCOPED_TRACE(testing::Message() << "box " << c.id);
    HWND box = k.control(c.id);
    const ScreenCapture designed(box);
    EXPECT_EQ(designed.width(), 31) << "33 pixels in a one-pixel frame";
    EXPECT_EQ(designed.ink(0, designed.width()), 0) << "a plain white square";

    show_whole_picture(k, box, c.picture_width);
    const ScreenCapture whole(box);
    ASSERT_EQ(whole.width(), c.picture_width);
    // The ranges below are measured from the middle, 16 pixels to each side. For a width of 115
    // the middle is 57, so the icon is looked for in columns 41 to 72 and the wider label in
    // columns 0 to 40.
    const int middle = c.picture_width / 2;
    EXPECT_GT(whole.ink(middle - 16, middle + 16), 150) << "the icon and the middle of the label";
    EXPECT_GT(whole.ink(0, middle - 16), 0) << "the label, wider than the icon";
  }
}

// Takes the first language found and stops. UpdateResourceW replaces an entry only when type, name
// and language all match; under another language it would add a second entry beside the old one.
BOOL CALLBACK first_language(HMODULE, LPCWSTR, LPCWSTR, WORD found, LONG_PTR out) {
  *reinterpret_cast<WORD*>(out) = found;
  return FALSE;
}

// A copy of the program with one sound box's object replaced by other bytes.
std::wstring program_with_object(int resource, const catalogue_test::Bytes& object, const wchar_t* name) {
  const std::wstring copy = config.received + L"\\" + name + L".exe";
  if (!CopyFileW(config.kestrava.c_str(), copy.c_str(), FALSE)) return {};
  WORD language = 0;
  if (HMODULE exe = LoadLibraryExW(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    EnumResourceLanguagesW(exe, MAKEINTRESOURCEW(10) /* RT_RCDATA */, MAKEINTRESOURCEW(resource), first_language,
                           reinterpret_cast<LONG_PTR>(&language));
    // The copy must be unloaded before the update, because a file that is still mapped cannot be
    // rewritten.
    FreeLibrary(exe);
  }
  HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
  if (!update) return {};
  // UpdateResourceW declares its data pointer as non-const, though it only reads from it.
  auto* data = const_cast<std::uint8_t*>(object.data());
  const bool ok = UpdateResourceW(update, MAKEINTRESOURCEW(10) /* RT_RCDATA */, MAKEINTRESOURCEW(resource), language,
                                  data, static_cast<DWORD>(object.size()));
  // The second argument asks for the changes to be discarded, so a failed update leaves the copy
  // as it was. The call comes first in the expression because it must end the update in either
  // case; an empty path reports failure.
  return EndUpdateResourceW(update, !ok) && ok ? copy : std::wstring{};
}

// An object that cannot be read leaves its box empty and silent; the other boxes play, the
// search works.
TEST_F(SoundBoxes, AnUnreadableObjectLeavesItsBoxEmptyAndSilent) {
  using catalogue_test::Fault;
  const struct {
    Fault fault;
    const wchar_t* name;
  } cases[] = {
      {Fault::NotCompound, L"kestrava-not-compound"},
      {Fault::NoNative, L"kestrava-no-package"},
      {Fault::OtherClass, L"kestrava-other-class"},
  };
  const catalogue_test::Bytes good = catalogue_test::read_file(config.media + L"\\sink_rate_pull_up.ole");
  ASSERT_FALSE(good.empty());
  // Counts across the cases, because the received files are cleared only before and after the
  // whole test. Each case adds one delivery, from the first box.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    const catalogue_test::Bytes broken = catalogue_test::with_fault(good, c.fault);
    ASSERT_FALSE(broken.empty());
    const std::wstring exe = program_with_object(IDR_SOUND_SINK_RATE, broken, c.name);
    ASSERT_FALSE(exe.empty()) << "cannot make the program copy";
    {
      Kestrava k(exe);
      ASSERT_TRUE(k.window());
      HWND box = k.control(IdOle2);
      mouse_at(centre_on_screen(box));
      mouse_buttons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
      PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
      // The absence of a delivery cannot be waited for, so this is a fixed pause after both the
      // double click and Enter have been tried.
      std::this_thread::sleep_for(1500ms);
      EXPECT_FALSE(exists(received(n, L".path"))) << "the empty box played something";
      EXPECT_TRUE(k.responsive());

      activate(k, {IdOle1, L"minimums.wav", L"MUOR_md-Minimums.wav", Activation::DoubleClick});
      ASSERT_TRUE(wait_until([&] { return exists(received(n, L".path")); }, 30000ms)) << "the next box is silent";
      EXPECT_EQ(read_file(received(n, L".wav")), read_file(config.media + L"\\minimums.wav"));
      ++n;
      // The handler just started may have come to the front, and the capture below reads whatever
      // is on the screen.
      k.bring_to_front();
      EXPECT_EQ(k.search(false, false, true), L"This option is not not available at this moment.\r\n");

      show_whole_picture(k, box, 115);
      EXPECT_EQ(ScreenCapture(box).ink(0, 115), 0) << "the empty box draws no picture";
      ASSERT_TRUE(k.close());
    }
    // The program has ended with the inner scope; the file of a running program could not be
    // deleted.
    DeleteFileW(exe.c_str());
  }
}

// Starts the program and leaves it showing a full search, for the screenshot.
int stage() {
  auto* k = new Kestrava;  // left running on purpose; "--close" ends it
  if (!k->window()) return 1;
  k->search(true, true, true);
  // Painted whole before this returns, so the screenshot need not guess how long that takes.
  RedrawWindow(k->window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The result becomes the exit code of the staging run: 0 when the window is up and answering.
  return k->responsive() ? 0 : 1;
}

int close_staged() {
  // The window was started by another run of this test program, so no object or handle is at hand
  // and it is looked up by its class.
  HWND w = FindWindowW(CenterClass, nullptr);
  if (!w) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // Opened before WM_CLOSE is posted, because afterwards the process may end and its id lose its
  // meaning. SYNCHRONIZE is the only right that the wait needs.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  PostMessageW(w, WM_CLOSE, 0, 0);
  const bool ended = process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  if (process) CloseHandle(process);
  return ended ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // GoogleTest takes the flags it knows out of argc and argv, so the arguments copied next are the
  // test's own.
  testing::InitGoogleTest(&argc, argv);
  std::vector<std::wstring> args(argv + 1, argv + argc);
  // Handled before the count is checked, since this form takes no paths.
  if (args.size() == 1 && args[0] == L"--close") return close_staged();
  const bool staging = !args.empty() && args[0] == L"--stage";
  if (staging) args.erase(args.begin());
  if (args.size() != 4) {
    fwprintf(stderr, L"usage: center_gui_test [--stage] KESTRAVA_EXE RECORDER_EXE RECEIVED_DIR MEDIA_DIR\n");
    return 2;
  }
  config = {args[0], args[1], args[2], args[3]};
  return staging ? stage() : RUN_ALL_TESTS();
}
