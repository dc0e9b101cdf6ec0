#include "shell.h"

#include <shlobj.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "protocol.h"
#include "registry.h"

namespace shellsim {
namespace {

constexpr int kLauncherWidth = 480;
constexpr int kLauncherHeight = 300;
constexpr int kSearchPaneWidth = 260;
constexpr int kHotKeyWinQ = 1;
constexpr UINT_PTR kAccentPollTimer = 1;
constexpr UINT_PTR kSearchPaneCloseTimer = 2;
constexpr UINT_PTR kSettingsPaneCloseTimer = 3;
constexpr UINT kOpenSettingsPaneMessage = WM_APP + 1;
constexpr UINT kAssocChangedMessage = WM_APP + 2;
constexpr int kSettingsItems = 4;
// The real shell falls back to its own row count when the value is absent.
constexpr DWORD kDefaultTileRows = 4;
constexpr DWORD kMaxTileRows = 10;

// One background colour per accent number 100..119, so a screenshot shows
// which pattern the registry selects.
constexpr std::array<COLORREF, 20> kAccentColours = {
    RGB(37, 0, 68),    RGB(46, 23, 0),   RGB(78, 0, 0),     RGB(78, 0, 56),    RGB(45, 0, 78),
    RGB(31, 0, 104),   RGB(0, 30, 78),   RGB(0, 77, 96),    RGB(0, 74, 0),     RGB(21, 153, 42),
    RGB(229, 108, 25), RGB(184, 27, 27), RGB(184, 27, 108), RGB(105, 27, 184), RGB(27, 88, 184),
    RGB(86, 156, 227), RGB(0, 170, 170), RGB(131, 186, 31), RGB(211, 157, 9),  RGB(224, 100, 183),
};
constexpr COLORREF kNoAccentColour = RGB(29, 29, 29);

constexpr std::array<COLORREF, 7> kTileColours = {
    RGB(0, 138, 0),   RGB(0, 80, 239),  RGB(162, 0, 37),  RGB(250, 104, 0),
    RGB(106, 0, 255), RGB(0, 171, 169), RGB(216, 0, 115),
};

struct ShellState {
  HINSTANCE instance = nullptr;
  ShellOptions options;
  UINT queryMessage = 0;
  HWND control = nullptr;
  HWND launcher = nullptr;
  HWND tiles = nullptr;
  // The launcher goes without ending the shell.
  bool restarting = false;
  int launcherAlphaGiven = -1;
  HWND searchPane = nullptr;
  HWND settingsPane = nullptr;
  int settingsSelection = 0;
  HHOOK keyboardHook = nullptr;
  bool hotKeyRegistered = false;
  ULONG changeNotifyId = 0;
  bool winDown = false;
  // Q and I pressed while the Windows key was down, not yet released.
  bool qWithWin = false;
  bool iWithWin = false;
  std::vector<Event> events;
  std::optional<DWORD> accent;
  DWORD tileRows = kDefaultTileRows;
  std::array<LRESULT, 32> counters{};

  // Indexes without a bounds check: the Counter values run from 1 to 16 and the array has 32
  // slots, so slot 0 stays unused. A new counter must stay below 32.
  LRESULT& operator[](Counter c) { return counters[static_cast<size_t>(c)]; }
};

ShellState g;

// Entries are only ever appended, because clients fetch them one at a time by index.
void Record(Event e) { g.events.push_back(e); }

// Accent 109, for example, gives index 9, RGB(21, 153, 42). A missing value or a number outside
// 100 to 119, such as 120, gives the neutral colour instead of an index past the table.
COLORREF AccentColour() {
  if (!g.accent || *g.accent < 100 || *g.accent >= 100 + kAccentColours.size()) {
    return kNoAccentColour;
  }
  return kAccentColours[*g.accent - 100];
}

// A stored 0 becomes 1 and a stored 25 becomes 10. The lower bound matters most, since PaintTiles
// divides by the row count.
DWORD ReadTileRows() {
  auto rows = ReadUserDword(kGridKey, kRowsValue);
  if (!rows) return kDefaultTileRows;
  return std::clamp<DWORD>(*rows, 1, kMaxTileRows);
}

RECT WorkArea() {
  // Starts as the full screen, which remains the answer if the system call below fails.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// Bottom-right corner, so the program under test (centred) stays visible.
void PlaceLauncher() {
  RECT area = WorkArea();
  // With a work area that ends at 1920 by 1040, the window's top-left corner lands at 1440, 740.
  // The flags keep its place in the window order and leave the foreground window alone.
  SetWindowPos(g.launcher, nullptr, area.right - kLauncherWidth, area.bottom - kLauncherHeight,
               kLauncherWidth, kLauncherHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawLabel(HDC dc, RECT r, const wchar_t* text, int height, UINT format) {
  // A negative height asks for that character height, without the font's internal leading.
  HFONT font = CreateFontW(-height, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextW(dc, text, -1, &r, format | DT_NOPREFIX);
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, old);
  DeleteObject(font);
}

void PaintTiles(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolid(dc, client, AccentColour());
  DrawLabel(dc, RECT{16, 6, client.right, 40}, L"Start", 24, DT_LEFT | DT_SINGLELINE);

  constexpr int kTop = 44;
  constexpr int kGap = 4;
  constexpr int kColumns = 6;
  const int rows = static_cast<int>(g.tileRows);
  // The cell is the smaller of what the height and the width allow. A client area of 464 by 260
  // with 4 rows gives min(208 / 4, 432 / 6) = 52, so the first tile runs from x = 16 to 64, after
  // the gap. The minimum of 4 equals the gap, so a tile's width never becomes negative in a tiny
  // window.
  const int cell = std::max<int>(
      4, std::min<int>((client.bottom - kTop - 8) / rows, (client.right - 32) / kColumns));
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      RECT tile{16 + col * cell, kTop + row * cell, 16 + (col + 1) * cell - kGap,
                kTop + (row + 1) * cell - kGap};
      // Neither 3 nor 5 is a multiple of 7, so tiles next to each other in a row or column differ
      // in colour. Row 1, column 2 gives 13 % 7 = 6, the last entry.
      FillSolid(dc, tile, kTileColours[(row * 3 + col * 5) % kTileColours.size()]);
    }
  }
  EndPaint(hwnd, &ps);
}

void CloseSearchPane() {
  // DestroyWindow runs the pane's WM_DESTROY handler before it returns, so g.searchPane is already
  // null afterwards.
  if (g.searchPane) DestroyWindow(g.searchPane);
}

// Win+Q is also the moment the real shell takes up a changed row count.
void OpenSearchPane() {
  // Counts requests, not windows: a second Win+Q while the pane is open adds one too.
  ++g[Counter::kSearchPaneOpens];
  DWORD rows = ReadTileRows();
  if (rows != g.tileRows) {
    g.tileRows = rows;
    InvalidateRect(g.tiles, nullptr, TRUE);
  }
  if (!g.searchPane) {
    RECT area = WorkArea();
    int height = std::max(120, static_cast<int>(area.bottom - area.top) - kLauncherHeight);
    g.searchPane =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kSearchPaneClass,
                        L"Search", WS_POPUP, area.right - kSearchPaneWidth, area.top,
                        kSearchPaneWidth, height, nullptr, nullptr, g.instance, nullptr);
    if (!g.searchPane) return;
    ShowWindow(g.searchPane, SW_SHOWNOACTIVATE);
  }
  // Setting a timer with the same number on the same window restarts it, so another Win+Q extends
  // the life of an open pane.
  SetTimer(g.searchPane, kSearchPaneCloseTimer, g.options.searchPaneMs, nullptr);
}

// The Start Screen comes up in front of everything and takes the foreground.
void ShowStartScreen(Event how) {
  Record(how);
  ++g[Counter::kStartScreenShows];
  // A minimised window has to be restored first, since moving it to the top of the window order
  // does not bring it back to its normal size.
  if (IsIconic(g.launcher)) ShowWindow(g.launcher, SW_RESTORE);
  SetWindowPos(g.launcher, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(g.launcher);
}

// Win+I: the settings pane slides in at the right and takes the keyboard
// focus, so the keys that follow (End, Enter) go to it.
void OpenSettingsPane() {
  ++g[Counter::kSettingsPaneOpens];
  if (!g.settingsPane) {
    RECT area = WorkArea();
    g.settingsPane =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSettingsPaneClass, L"Settings", WS_POPUP,
                        area.right - kSearchPaneWidth, area.top, kSearchPaneWidth,
                        area.bottom - area.top, nullptr, nullptr, g.instance, nullptr);
    if (!g.settingsPane) return;
  }
  g.settingsSelection = 0;
  ShowWindow(g.settingsPane, SW_SHOW);
  SetForegroundWindow(g.settingsPane);
  SetFocus(g.settingsPane);
  // The settings pane shares the search pane's lifetime option. Opening it again restarts the
  // countdown, as it does there.
  SetTimer(g.settingsPane, kSettingsPaneCloseTimer, g.options.searchPaneMs, nullptr);
}

bool IsWinKey(DWORD vk) { return vk == VK_LWIN || vk == VK_RWIN; }

// Sees input injected by any process (keybd_event), which is how the program
// under test talks to the shell. A Windows key combination fires when its
// letter goes down while the Windows key is down, as on Windows; whether the
// Windows key was still down when the letter came up is recorded with it.
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    // Windows reports a key pressed while Alt is held as WM_SYSKEYDOWN, so both messages count as
    // a press.
    const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
    const DWORD vk = key->vkCode;
    if (IsWinKey(vk)) {
      g.winDown = down;
    } else if (vk == 'Q' || vk == 'I') {
      bool& withWin = vk == 'Q' ? g.qWithWin : g.iWithWin;
      // The letter's own flag keeps its repeats part of the combination even after the Windows key
      // has come up. Win down, Q down, Win up, Q up thus opens one pane and records "winq:let-go"
      // at the last step.
      if (down && (g.winDown || withWin)) {
        if (!withWin) {  // not a key repeat
          withWin = true;
          if (vk == 'Q') {
            ++g[Counter::kWinQByHook];
            OpenSearchPane();
          } else {
            ++g[Counter::kWinI];
            // Posted rather than called, so the pane is created and given the focus after the hook
            // has returned.
            PostMessageW(g.launcher, kOpenSettingsPaneMessage, 0, 0);
          }
        }
        // A nonzero result keeps the letter from the window that has the focus. The matching
        // release is held back below, so that window sees neither half of the key press.
        return 1;
      }
      if (!down && withWin) {
        withWin = false;
        if (vk == 'Q')
          Record(g.winDown ? Event::kWinQHeld : Event::kWinQLetGo);
        else
          Record(g.winDown ? Event::kWinIHeld : Event::kWinILetGo);
        return 1;
      }
      if (down) Record(vk == 'Q' ? Event::kLoneQ : Event::kLoneI);
    } else if (down && (vk == VK_END || vk == VK_RETURN)) {
      ++g[vk == VK_END ? Counter::kEndKey : Counter::kEnterKey];
      // The pane records what reaches it; anything else went elsewhere.
      if (!g.settingsPane || GetForegroundWindow() != g.settingsPane)
        Record(vk == VK_END ? Event::kEndElsewhere : Event::kEnterElsewhere);
    } else if (down && vk == VK_ESCAPE) {
      // The search pane opens without taking the focus, so Escape may go to another window;
      // catching it here closes the pane regardless. The key is still passed on.
      CloseSearchPane();
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool MakeLauncher();
void Restart();

void NoteLauncherAlpha() {
  BYTE alpha = 0;
  COLORREF key = 0;
  DWORD flags = 0;
  if (g.launcher && GetLayeredWindowAttributes(g.launcher, &key, &alpha, &flags) &&
      (flags & LWA_ALPHA))
    g.launcherAlphaGiven = alpha;
}

LRESULT Query(WPARAM which) {
  if (which == kAddLauncher) return MakeLauncher();
  if (which == kRestartShell) {
    Restart();
    return g.launcher != nullptr;
  }
  if (which == kShowStartScreen || which == kShowStartScreenForTaskList) {
    ShowStartScreen(which == kShowStartScreen ? Event::kShowStart : Event::kTaskList);
    return 1;
  }
  if (which == static_cast<WPARAM>(Counter::kLauncherAlphaGiven)) {
    NoteLauncherAlpha();
    return g.launcherAlphaGiven;
  }
  if (which == kEventCount) return static_cast<LRESULT>(g.events.size());
  if (which >= kFirstEvent && which - kFirstEvent < g.events.size())
    return static_cast<LRESULT>(g.events[which - kFirstEvent]);
  if (which == static_cast<WPARAM>(Counter::kAssocChangeRegistered)) return g.changeNotifyId != 0;
  if (which == static_cast<WPARAM>(Counter::kProcessId)) return GetCurrentProcessId();
  if (which == static_cast<WPARAM>(Counter::kTileRows)) return g.tileRows;
  if (which == static_cast<WPARAM>(Counter::kHookInstalled)) return g.keyboardHook != nullptr;
  if (which == static_cast<WPARAM>(Counter::kHotKeyRegistered)) return g.hotKeyRegistered;
  if (which >= g.counters.size()) return -1;
  return g.counters[which];
}

LRESULT CALLBACK LauncherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g.queryMessage && msg != 0) return Query(wParam);
  switch (msg) {
    case WM_CREATE:
      g.tiles = CreateWindowExW(0, kTilesClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                nullptr, g.instance, nullptr);
      return g.tiles ? 0 : -1;
    case WM_SIZE:
      MoveWindow(g.tiles, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_STYLECHANGING:
      // Taking the layered style off forgets the alpha: it is read first.
      if (wParam == static_cast<WPARAM>(GWL_EXSTYLE)) {
        const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
        if ((change->styleOld & WS_EX_LAYERED) && !(change->styleNew & WS_EX_LAYERED))
          NoteLauncherAlpha();
      }
      return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_EXSTYLE)) ++g[Counter::kLauncherExStyleChanges];
      return 0;
    case WM_HOTKEY:
      if (wParam == kHotKeyWinQ) {
        ++g[Counter::kWinQByHotKey];
        OpenSearchPane();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kAccentPollTimer) {
        auto accent = ReadUserDword(kAccentKey, kAccentValue);
        if (accent != g.accent) {
          g.accent = accent;
          InvalidateRect(hwnd, nullptr, TRUE);
          InvalidateRect(g.tiles, nullptr, TRUE);
        }
      }
      return 0;
    case kOpenSettingsPaneMessage:
      OpenSettingsPane();
      return 0;
    case WM_DISPLAYCHANGE:
      ++g[Counter::kDisplayChanges];
      PlaceLauncher();
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      CloseSearchPane();
      if (g.launcher == hwnd) g.launcher = nullptr, g.tiles = nullptr;
      if (!g.restarting) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g.queryMessage && msg != 0) return Query(wParam);
  if (msg == kAssocChangedMessage) {
    if (static_cast<LONG>(lParam) & SHCNE_ASSOCCHANGED) Record(Event::kAssocChanged);
    return 0;
  }
  if (msg == WM_CLOSE) {
    if (g.launcher)
      DestroyWindow(g.launcher);
    else
      PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK TilesProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Claims that the background has been erased. PaintTiles fills the whole client area, so
      // erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      PaintTiles(hwnd);
      return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_EXSTYLE)) ++g[Counter::kTilesExStyleChanges];
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SearchPaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FillSolid(dc, client, RGB(34, 34, 34));
      DrawLabel(dc, RECT{20, 24, client.right, 64}, L"Search", 26, DT_LEFT | DT_SINGLELINE);
      FillSolid(dc, RECT{20, 76, client.right - 20, 104}, RGB(255, 255, 255));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
    case WM_KEYDOWN:
      if (msg == WM_TIMER || wParam == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Without this, the next Win+Q would take the dead handle for an open pane and create none.
      if (g.searchPane == hwnd) g.searchPane = nullptr;
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SettingsPaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FillSolid(dc, client, RGB(34, 34, 34));
      DrawLabel(dc, RECT{20, 24, client.right, 64}, L"Settings", 26, DT_LEFT | DT_SINGLELINE);
      static constexpr const wchar_t* kItems[kSettingsItems] = {L"Network", L"Volume",
                                                                L"Notifications", L"Power"};
      for (int i = 0; i < kSettingsItems; ++i) {
        // Rows are 40 pixels apart and 32 high: item 0 spans y = 80 to 112 and item 3, which End
        // selects, 200 to 232.
        RECT item{20, 80 + i * 40, client.right - 20, 112 + i * 40};
        if (i == g.settingsSelection) FillSolid(dc, item, RGB(70, 70, 70));
        DrawLabel(dc, item, kItems[i], 16, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_END) {
        Record(Event::kEndAtSettings);
        g.settingsSelection = kSettingsItems - 1;
        InvalidateRect(hwnd, nullptr, TRUE);
      } else if (wParam == VK_RETURN) {
        Record(Event::kEnterAtSettings);  // opens the selected item: the pane goes
        DestroyWindow(hwnd);
      } else if (wParam == VK_ESCAPE) {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_TIMER:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (g.settingsPane == hwnd) g.settingsPane = nullptr;
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool RegisterClasses() {
  struct Entry {
    const wchar_t* name;
    WNDPROC proc;
  };
  for (const Entry& e : {Entry{kLauncherClass, LauncherProc}, Entry{kTilesClass, TilesProc},
                         Entry{kControlClass, ControlProc}, Entry{kSearchPaneClass, SearchPaneProc},
                         Entry{kSettingsPaneClass, SettingsPaneProc}}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = e.proc;
    wc.hInstance = g.instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = e.name;
    if (!RegisterClassExW(&wc)) return false;
  }
  return true;
}

bool MakeLauncher() {
  if (g.launcher) return true;
  g.launcherAlphaGiven = -1;
  g.launcher = CreateWindowExW(
      0, kLauncherClass, kLauncherTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      0, 0, kLauncherWidth, kLauncherHeight, nullptr, nullptr, g.instance, nullptr);
  if (!g.launcher) return false;
  ++g[Counter::kLaunchersMade];
  PlaceLauncher();
  ShowWindow(g.launcher, SW_SHOWNOACTIVATE);
  UpdateWindow(g.launcher);
  SetTimer(g.launcher, kAccentPollTimer, 1000, nullptr);
  if (g.options.useHotKey) {
    g.hotKeyRegistered = RegisterHotKey(g.launcher, kHotKeyWinQ, MOD_WIN | MOD_NOREPEAT, 'Q');
  }
  return true;
}

// As Explorer after a crash: every window of the shell goes, with whatever
// other programs put on it, and comes back new; then the taskbar tells every
// top-level window that it is there again.
void Restart() {
  g.restarting = true;
  if (g.settingsPane) DestroyWindow(g.settingsPane);
  if (g.launcher) DestroyWindow(g.launcher);
  g.restarting = false;
  g.hotKeyRegistered = false;
  MakeLauncher();
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

}  // namespace

int RunShell(HINSTANCE instance, const ShellOptions& options) {
  // One shell per desktop.
  if (FindWindowW(kLauncherClass, nullptr) || FindWindowW(kControlClass, nullptr)) return 3;
  g.instance = instance;
  g.options = options;
  g.queryMessage = RegisterWindowMessageW(kQueryMessageName);
  g.accent = ReadUserDword(kAccentKey, kAccentValue);
  g.tileRows = ReadTileRows();
  if (!RegisterClasses()) return 4;

  if (options.launcherAtStart && !MakeLauncher()) return 4;
  // Made after the launcher: a client that waits for it finds the launcher
  // there too, when the shell starts with one.
  g.control = CreateWindowExW(WS_EX_TOOLWINDOW, kControlClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, instance, nullptr);
  if (!g.control) return 4;

  // Both routes are tried: which of them sees another process's injected
  // Win+Q differs between systems, and the report says which one fired.
  if (options.useHook) {
    g.keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, instance, 0);
  }
  // The shell listens for association changes as Windows 8's does. Wine 8
  // accepts the registration but delivers SHChangeNotify(SHCNE_ASSOCCHANGED)
  // without items to no registered window, neither here nor in the sending
  // process (tools/test_shellsim.sh measures both), so under Wine the events
  // never show it. The report says whether registering worked.
  PIDLIST_ABSOLUTE desktop = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop))) {
    SHChangeNotifyEntry entry{desktop, TRUE};
    g.changeNotifyId = SHChangeNotifyRegister(g.control, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                              SHCNE_ASSOCCHANGED, kAssocChangedMessage, 1, &entry);
  }

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (g.keyboardHook) UnhookWindowsHookEx(g.keyboardHook);
  if (g.changeNotifyId) SHChangeNotifyDeregister(g.changeNotifyId);
  CoTaskMemFree(desktop);
  return 0;
}

}  // namespace shellsim
