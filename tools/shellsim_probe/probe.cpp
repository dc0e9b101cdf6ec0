// Drives the simulated shell the way the program under test does, from a
// separate process: layered styles and alpha on its windows, Win+Q through
// injected key events, and the pattern pictures read from imageres.dll.
// Prints one line per check and exits non-zero when any fails.
// clang-format off
#include <windows.h>  // first: the other system headers build on it
#include <shlobj.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "protocol.h"

namespace {

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const char* what, const std::string& detail = {}) {
  (ok ? g_passed : g_failed)++;
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, ok || detail.empty() ? "" : ": ",
              ok ? "" : detail.c_str());
}

std::string Num(long long v) { return std::to_string(v); }

bool HasLayeredStyle(HWND hwnd) { return GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED; }

void SetLayeredStyle(HWND hwnd, bool on) {
  LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
  SetWindowLongW(hwnd, GWL_EXSTYLE, on ? (ex | WS_EX_LAYERED) : (ex & ~WS_EX_LAYERED));
}

int LayeredAlpha(HWND hwnd) {
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) {
    return -1;
  }
  return alpha;
}

// The same event shape and pauses the program uses for Win+Q.
void KeyEvent(BYTE vk, bool up, DWORD pauseMs) {
  keybd_event(vk, static_cast<BYTE>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)), up ? KEYEVENTF_KEYUP : 0,
              0);
  Sleep(pauseMs);
}

void PressWinQ() {
  KeyEvent(VK_LWIN, false, 10);
  KeyEvent('Q', false, 10);
  KeyEvent('Q', true, 100);
  KeyEvent(VK_LWIN, true, 450);
}

// The colour strip's sequence: Win+I, End, Enter (Enter with scan code 0).
void PressWinIEndEnter() {
  KeyEvent(VK_LWIN, false, 10);
  KeyEvent('I', false, 10);
  KeyEvent('I', true, 100);
  KeyEvent(VK_LWIN, true, 100);
  KeyEvent(VK_END, false, 10);
  KeyEvent(VK_END, true, 100);
  keybd_event(VK_RETURN, 0, 0, 0);
  Sleep(100);
  keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
  Sleep(100);
}

// Broken Win+Q sequences the shell must tell apart from the real one.
void PressWinQLettingGoFirst() {
  KeyEvent(VK_LWIN, false, 10);
  KeyEvent('Q', false, 10);
  KeyEvent(VK_LWIN, true, 10);
  KeyEvent('Q', true, 100);
}

void PressQAfterWin() {
  KeyEvent(VK_LWIN, false, 10);
  KeyEvent(VK_LWIN, true, 10);
  KeyEvent('Q', false, 10);
  KeyEvent('Q', true, 100);
}

// Width and height from a PNG's IHDR, or 0x0 when the bytes are not PNG.
std::pair<uint32_t, uint32_t> PngSize(const uint8_t* p, DWORD size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) {
    return {0, 0};
  }
  auto be32 = [](const uint8_t* q) {
    return (uint32_t{q[0]} << 24) | (uint32_t{q[1]} << 16) | (uint32_t{q[2]} << 8) | q[3];
  };
  return {be32(p + 16), be32(p + 20)};
}

std::pair<uint32_t, uint32_t> ResourcePngSize(HMODULE module, int id, const wchar_t* type) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!info) return {0, 0};
  HGLOBAL data = LoadResource(module, info);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return {0, 0};
  return PngSize(static_cast<const uint8_t*>(bytes), SizeofResource(module, info));
}

// Recorded, not judged: Windows accepts this call from another process on a
// layered window that has no attributes set; Wine refuses it.
void NoteUpdateLayeredWindow(HWND launcher, const char* when) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  POINT origin{0, 0};
  SIZE size{w, h};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, 0};
  SetLastError(0);
  BOOL pushed =
      UpdateLayeredWindow(launcher, nullptr, nullptr, &size, mem, &origin, 0, &blend, ULW_ALPHA);
  std::printf("note UpdateLayeredWindow on the launcher from another process, %s: %s, error %lu\n",
              when, pushed ? "succeeded" : "failed", GetLastError());
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

void CheckWindows(HWND launcher, HWND tiles) {
  // Clearing the style drops whatever layered mode an earlier call left behind.
  SetLayeredStyle(launcher, false);
  SetLayeredStyle(launcher, true);
  NoteUpdateLayeredWindow(launcher, "freshly layered");
  SetLayeredStyle(launcher, false);
  SetLayeredStyle(launcher, true);
  Check(SetLayeredWindowAttributes(launcher, 0, 200, LWA_ALPHA), "launcher alpha set",
        "error " + Num(GetLastError()));
  Check(HasLayeredStyle(launcher) && LayeredAlpha(launcher) == 200,
        "launcher reads back layered at alpha 200", "alpha " + Num(LayeredAlpha(launcher)));
  NoteUpdateLayeredWindow(launcher, "after SetLayeredWindowAttributes");

  SetLayeredStyle(tiles, true);
  SetLayeredWindowAttributes(tiles, 0, 150, LWA_ALPHA);
  Check(LayeredAlpha(tiles) == 150, "tile surface takes alpha 150",
        "alpha " + Num(LayeredAlpha(tiles)));
  SetLayeredStyle(tiles, false);
  Check(!HasLayeredStyle(tiles), "tile surface layered style cleared");
}

void CheckSearchPane() {
  PressWinQ();
  Check(FindWindowW(shellsim::kSearchPaneClass, nullptr) != nullptr,
        "Win+Q opened the search pane within 570 ms");
}

void CheckPatternLibrary() {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  std::wstring path = std::wstring(dir, n) + L"\\imageres.dll";
  HMODULE module = LoadLibraryW(path.c_str());
  Check(module != nullptr, "imageres.dll loads from the system directory",
        "error " + Num(GetLastError()));
  if (!module) return;

  static constexpr int kThumbnails[] = {10000, 10100, 10220, 10310, 10430, 10500, 10600,
                                        10710, 10810, 10910, 11010, 11100, 11210, 11300,
                                        11430, 11510, 11600, 11700, 11800, 11900};
  int thumbs = 0, previews = 0;
  for (int id : kThumbnails) {
    thumbs += ResourcePngSize(module, id, L"PNG") == std::pair<uint32_t, uint32_t>{96, 96};
    previews += ResourcePngSize(module, id + 4, L"PNG") == std::pair<uint32_t, uint32_t>{320, 240};
  }
  Check(ResourcePngSize(module, 10000, L"PNG").first == 96, "resource 10000 PNG is a thumbnail");
  Check(ResourcePngSize(module, 10914, L"PNG").first == 320, "resource 10914 PNG is a preview");
  Check(thumbs == 20 && previews == 20, "all 20 thumbnails and previews are PNG",
        Num(thumbs) + " thumbnails, " + Num(previews) + " previews");
  auto strip = ResourcePngSize(module, 4800, L"IMAGE");
  Check(strip.first == 502 && strip.second == 52, "resource 4800 IMAGE is the 502x52 strip",
        Num(strip.first) + "x" + Num(strip.second));
  // The program reports a missing picture by id, so absent ids must stay absent.
  Check(!FindResourceW(module, MAKEINTRESOURCEW(10001), L"PNG") &&
            !FindResourceW(module, MAKEINTRESOURCEW(4800), L"PNG"),
        "ids and types outside the catalogue are absent");
  FreeLibrary(module);
}

LRESULT Ask(HWND launcher, shellsim::Counter which) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(launcher, RegisterWindowMessageW(shellsim::kQueryMessageName),
                      static_cast<WPARAM>(which), 0, SMTO_ABORTIFHUNG, 3000, &result);
  return static_cast<LRESULT>(result);
}

// The program opens the Start Screen by posting SC_TASKLIST to its own window
// and leaving it to the default window procedure.
void CheckStartScreenCommand(HWND launcher) {
  const LRESULT before = Ask(launcher, shellsim::Counter::kStartScreenShows);
  HWND own = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  PostMessageW(own, WM_SYSCOMMAND, SC_TASKLIST, 0);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  DestroyWindow(own);
  LRESULT after = before;
  for (int i = 0; i < 50 && after == before; ++i) {
    Sleep(100);
    after = Ask(launcher, shellsim::Counter::kStartScreenShows);
  }
  Check(after == before + 1, "SC_TASKLIST brings the Start Screen forward",
        Num(before) + " -> " + Num(after));
}

// Sends SHChangeNotify(SHCNE_ASSOCCHANGED) as the program does, with a window
// of this process registered too, and tells whether that one got it: the
// shell's report shows whether the other process did.
void NotifyAssociationChange() {
  constexpr UINT kNotified = WM_APP + 2;
  HWND own = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  PIDLIST_ABSOLUTE desktop = nullptr;
  SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop);
  SHChangeNotifyEntry entry{desktop, TRUE};
  const ULONG id = SHChangeNotifyRegister(own, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                          SHCNE_ASSOCCHANGED, kNotified, 1, &entry);
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  bool arrived = false;
  MSG msg;
  for (int i = 0; i < 20 && !arrived; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) arrived |= msg.message == kNotified;
    if (!arrived) Sleep(50);
  }
  std::printf("note SHChangeNotify reached a window of the sending process: %s\n",
              id == 0   ? "could not register"
              : arrived ? "yes"
                        : "no");
  if (id) SHChangeNotifyDeregister(id);
  CoTaskMemFree(desktop);
  DestroyWindow(own);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring only = argc > 1 ? argv[1] : L"";
  HWND launcher = FindWindowW(shellsim::kLauncherClass, nullptr);
  HWND tiles =
      launcher ? FindWindowExW(launcher, nullptr, shellsim::kTilesClass, nullptr) : nullptr;
  if (only.empty() || only == L"windows") {
    Check(launcher != nullptr, "launcher window found by class");
    Check(tiles != nullptr, "tile surface found as the launcher's child");
    if (launcher && tiles) CheckWindows(launcher, tiles);
  }
  if (only.empty() || only == L"winq") CheckSearchPane();
  if (only.empty() || only == L"library") CheckPatternLibrary();
  if ((only.empty() || only == L"tasklist") && launcher) CheckStartScreenCommand(launcher);
  // Input only; the shell's report says what it made of it.
  if (only == L"wini-end-enter") PressWinIEndEnter();
  if (only == L"winq-let-go") PressWinQLettingGoFirst();
  if (only == L"q-after-win") PressQAfterWin();
  if (only == L"assoc") NotifyAssociationChange();
  std::printf("shellsim_probe: %d checks passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
