// Drives the running program from another process under Wine, the way a
// person or an automation tool would: through its windows and their texts.
// Prints what it sees; the exit code tells the end-to-end script the result.
// clang-format off
#include <windows.h>  // first: the other system headers build on it
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

HWND MainWindow() { return FindWindowW(L"Veltrane", nullptr); }

std::wstring TextOf(HWND hwnd) {
  wchar_t buf[1024] = {};
  // WM_GETTEXT works across processes for any window class.
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000,
                      nullptr);
  return buf;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, 256);
  return buf;
}

// A named CALLBACK function: on x86 a lambda does not convert to the stdcall WNDENUMPROC.
BOOL CALLBACK AddChild(HWND h, LPARAM p) {
  reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
  return TRUE;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> all;
  EnumChildWindows(parent, AddChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

HWND ChildWithText(HWND parent, const std::wstring& text) {
  for (HWND h : Children(parent))
    if (TextOf(h) == text) return h;
  return nullptr;
}

// A message box of any process: a dialog-class window whose static text is
// the message.
HWND FindMessageBox(std::wstring* text) {
  HWND found = nullptr;
  for (HWND h = FindWindowW(L"#32770", nullptr); h;
       h = FindWindowExW(nullptr, h, L"#32770", nullptr)) {
    if (!IsWindowVisible(h)) continue;
    for (HWND c : Children(h))
      if (ClassOf(c) == L"Static" && !TextOf(c).empty()) {
        if (text) *text = TextOf(c);
        found = h;
      }
    if (found) return found;
  }
  return nullptr;
}

template <typename F>
bool WaitFor(DWORD ms, F ready) {
  for (DWORD waited = 0;; waited += 100) {
    if (ready()) return true;
    if (waited >= ms) return false;
    Sleep(100);
  }
}

int Usage() {
  std::fputs(
      "usage: veltrane_probe wait-window MS | wait-visible MS | wait-gone MS | info | click TEXT | "
      "close |\n"
      "       message MS (prints the text of a message box) | message-ok |\n"
      "       trackbar N POS (N-th track bar from the top, 0-based) | has-text TEXT |\n"
      "       open-file PATH (answers the open dialog) | child-rect CLASS-OR-TEXT |\n"
      "       display-change W H | enabled TEXT (prints 1 or 0) |\n"
      "       display-mode W H [QUARTER-TURNS] (a real mode change; prints the screen's size) |\n"
      "       set-text OLD NEW (an edit box showing OLD is given NEW, as typing would) |\n"
      "       tray-icon (whether the taskbar's notification area shows an icon, and where) |\n"
      "       focus (class|text of the focused control) | tray-click |\n"
      "       count-windows (how many windows of the program's class exist) |\n"
      "       tray-menu (a right click on the tray icon opens its menu) |\n"
      "       tray-menu-up N (right-clicks the tray icon, presses Up N times and Enter) |\n"
      "       tooltip MS (prints the text of a tooltip shown within MS, as one line)\n",
      stderr);
  return 64;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring cmd = argv[1];
  if (cmd == L"wait-window" && argc == 3)
    return WaitFor(_wtoi(argv[2]), [] { return MainWindow() != nullptr; }) ? 0 : 1;
  if (cmd == L"wait-visible" && argc == 3)
    return WaitFor(_wtoi(argv[2]), [] { return IsWindowVisible(MainWindow()) != FALSE; }) ? 0 : 1;
  if (cmd == L"wait-gone" && argc == 3)
    return WaitFor(_wtoi(argv[2]), [] { return MainWindow() == nullptr; }) ? 0 : 1;
  if (cmd == L"message" && argc == 3) {
    std::wstring text;
    if (!WaitFor(_wtoi(argv[2]), [&] { return FindMessageBox(&text) != nullptr; })) return 1;
    std::printf("%ls\n", text.c_str());
    return 0;
  }
  if (cmd == L"open-file" && argc == 3) {
    // The open dialog: its file name box takes the path, then Open.
    HWND dialog = nullptr, edit = nullptr;
    WaitFor(20000, [&] {
      for (HWND h = FindWindowW(L"#32770", nullptr); h;
           h = FindWindowExW(nullptr, h, L"#32770", nullptr)) {
        if (!IsWindowVisible(h)) continue;
        for (HWND c : Children(h))
          if (ClassOf(c) == L"Edit" && IsWindowVisible(c)) {
            dialog = h;
            edit = c;
            return true;
          }
      }
      return false;
    });
    if (!edit) return 1;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (cmd == L"message-ok") {
    HWND box = FindMessageBox(nullptr);
    if (!box) return 1;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (cmd == L"count-windows") {
    // Every top-level window of the program's class, shown or hidden: one per
    // running copy.
    int count = 0;
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"Veltrane", nullptr)) != nullptr;)
      ++count;
    std::printf("%d\n", count);
    return 0;
  }
  if (cmd == L"tooltip" && argc == 3) {
    // Any process's tooltip window that shows: the tray's for the icon under
    // the mouse. Its text is asked of it as any window's is.
    std::wstring text;
    const bool shown = WaitFor(static_cast<DWORD>(_wtoi(argv[2])), [&] {
      for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"tooltips_class32", nullptr));) {
        if (!IsWindowVisible(w)) continue;
        wchar_t buffer[512] = L"";
        DWORD_PTR length = 0;
        if (SendMessageTimeoutW(w, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                                SMTO_ABORTIFHUNG, 2000, &length) &&
            length > 0) {
          text = buffer;
          return true;
        }
      }
      return false;
    });
    if (!shown) return 1;
    for (wchar_t& c : text)
      if (c == L'\n' || c == L'\r') c = L'|';
    std::printf("%ls\n", text.c_str());
    return 0;
  }
  if (cmd == L"tray-icon") {
    // Wine's taskbar draws the notification area's icons from its right end,
    // each in a square as high as the bar. Prints "1 X Y" (the square's
    // centre) when the rightmost square shows an icon, "0" when it is plain.
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray || !IsWindowVisible(tray)) return 1;
    RECT r{};
    GetWindowRect(tray, &r);
    const LONG side = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    const COLORREF first = GetPixel(screen, r.right - side, r.top);
    bool drawn = false;
    for (LONG y = r.top; y < r.bottom && !drawn; ++y)
      for (LONG x = r.right - side; x < r.right && !drawn; ++x)
        drawn = GetPixel(screen, x, y) != first;
    ReleaseDC(nullptr, screen);
    if (drawn)
      std::printf("1 %ld %ld\n", r.right - side / 2, r.top + side / 2);
    else
      std::printf("0\n");
    return 0;
  }
  // A real change of the display mode: the system itself then sends every
  // top-level window WM_DISPLAYCHANGE. Needs no window of the program.
  // A screen turned a quarter (W H 1) is how a tablet held upright reports.
  if (cmd == L"display-mode" && (argc == 4 || argc == 5)) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(_wtoi(argv[2]));
    mode.dmPelsHeight = static_cast<DWORD>(_wtoi(argv[3]));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (argc == 5) {
      mode.dmDisplayOrientation = static_cast<DWORD>(_wtoi(argv[4]));
      mode.dmFields |= DM_DISPLAYORIENTATION;
    }
    const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
    std::printf("result=%ld screen=%dx%d\n", result, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    return result == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
  }
  HWND main = MainWindow();
  if (!main) {
    std::fputs("no window of class Veltrane\n", stderr);
    return 2;
  }
  if (cmd == L"info") {
    RECT client{};
    GetClientRect(main, &client);
    const LONG style = GetWindowLongW(main, GWL_STYLE);
    std::printf("caption=%ls\nclient=%ldx%ld\nvisible=%d\nmaximizebox=%d\nsizeframe=%d\n",
                TextOf(main).c_str(), client.right, client.bottom, IsWindowVisible(main) ? 1 : 0,
                (style & WS_MAXIMIZEBOX) ? 1 : 0, (style & WS_THICKFRAME) ? 1 : 0);
    // Where the window sits, against the part of the screen the taskbar
    // leaves free.
    RECT outer{}, work{};
    GetWindowRect(main, &outer);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("window=%ld,%ld,%ld,%ld\nworkarea=%ld,%ld,%ld,%ld\n", outer.left, outer.top,
                outer.right, outer.bottom, work.left, work.top, work.right, work.bottom);
    return 0;
  }
  if (cmd == L"close") return PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
  if (cmd == L"child-rect" && argc == 3) {
    // By class, or by the text the control carries (images carry their name).
    for (HWND h : Children(main))
      if (ClassOf(h) == argv[2] || TextOf(h) == argv[2]) {
        RECT r{};
        GetWindowRect(h, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
      }
    return 1;
  }
  if (cmd == L"display-change" && argc == 4)
    return PostMessageW(main, WM_DISPLAYCHANGE, 32, MAKELPARAM(_wtoi(argv[2]), _wtoi(argv[3]))) ? 0
                                                                                                : 1;
  if (cmd == L"has-text" && argc == 3) return ChildWithText(main, argv[2]) ? 0 : 1;
  if (cmd == L"enabled" && argc == 3) {
    HWND h = ChildWithText(main, argv[2]);
    if (!h) return 1;
    std::printf("%d\n", IsWindowEnabled(h) ? 1 : 0);
    return 0;
  }
  if (cmd == L"checked" && argc == 3) {
    HWND h = ChildWithText(main, argv[2]);
    if (!h) return 1;
    std::printf("%d\n", SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    return 0;
  }
  if (cmd == L"set-text" && argc == 4) {
    for (HWND h : Children(main))
      if (ClassOf(h) == L"Edit" && TextOf(h) == argv[2]) {
        // The edit box tells its parent of the change, as it does for typing.
        SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
        return 0;
      }
    return 1;
  }
  if (cmd == L"click" && argc == 3) {
    HWND button = ChildWithText(main, argv[2]);
    if (!button) return 1;
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (cmd == L"trackbar" && argc == 4) {
    // Counted from the top of the window down, as a person sees them.
    std::vector<HWND> bars;
    for (HWND h : Children(main))
      if (ClassOf(h) == TRACKBAR_CLASSW) bars.push_back(h);
    std::sort(bars.begin(), bars.end(), [](HWND a, HWND b) {
      RECT ra{}, rb{};
      GetWindowRect(a, &ra);
      GetWindowRect(b, &rb);
      return ra.top < rb.top;
    });
    const int n = _wtoi(argv[2]);
    if (n < 0 || n >= static_cast<int>(bars.size())) return 1;
    HWND h = bars[n];
    const int pos = _wtoi(argv[3]);
    // What the control does when the user drags its thumb there.
    SendMessageW(h, TBM_SETPOS, TRUE, pos);
    SendMessageW(GetParent(h), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos),
                 reinterpret_cast<LPARAM>(h));
    return 0;
  }
  // Keyboard checks: where the keyboard focus is, and a left click on the
  // tray icon as the shell reports it to the window.
  if (cmd == L"focus") {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof(gui);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui)) return 1;
    std::printf("%ls|%ls\n", gui.hwndFocus ? ClassOf(gui.hwndFocus).c_str() : L"",
                gui.hwndFocus ? TextOf(gui.hwndFocus).c_str() : L"");
    return 0;
  }
  if (cmd == L"tray-click") return PostMessageW(main, WM_USER + 1, 100, WM_LBUTTONUP) ? 0 : 1;
  if (cmd == L"tray-menu") return PostMessageW(main, WM_USER + 1, 100, WM_RBUTTONDOWN) ? 0 : 1;
  if (cmd == L"tray-menu-up" && argc == 3) {
    // Up from no selection takes the last entry; separators are passed over.
    if (!PostMessageW(main, WM_USER + 1, 100, WM_RBUTTONDOWN)) return 1;
    HWND menu = nullptr;
    if (!WaitFor(10000, [&] {
          menu = FindWindowW(L"#32768", nullptr);
          return menu && IsWindowVisible(menu);
        }))
      return 1;
    Sleep(300);
    for (int i = 0; i < _wtoi(argv[2]); ++i) {
      PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
      Sleep(100);
    }
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    return WaitFor(5000, [&] { return !IsWindowVisible(menu); }) ? 0 : 1;
  }
  return Usage();
}
