#include "client.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "protocol.h"
#include "registry.h"

namespace shellsim {
namespace {

std::string Hex(unsigned long long v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "0x%llx", v);
  return buf;
}

std::string Decimal(long long v) { return std::to_string(v); }

std::string Optional(const std::optional<DWORD>& v) {
  return v ? Decimal(*v) : std::string("none");
}

// Sends one query and waits up to three seconds for the answer. Both processes register the same
// message name, so Windows gives them the same message number. An empty result means that the send
// failed or timed out, which keeps it apart from an answer of 0.
std::optional<LRESULT> Ask(HWND launcher, WPARAM which) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(launcher, RegisterWindowMessageW(kQueryMessageName), which, 0,
                           SMTO_ABORTIFHUNG, 3000, &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

struct Lines {
  std::string text;
  void Add(const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  }
};

// Style and layered attributes as any other process (the program under test)
// would read them.
void DescribeWindow(Lines& out, const std::string& prefix, HWND hwnd) {
  auto key = [&](const char* name) { return prefix + "_" + name; };
  out.Add(key("hwnd").c_str(), Hex(reinterpret_cast<UINT_PTR>(hwnd)));
  // A missing window leaves just its hwnd line, with 0x0, in the report.
  if (!hwnd) return;
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
  out.Add(key("exstyle").c_str(), Hex(exStyle));
  out.Add(key("layered").c_str(), (exStyle & WS_EX_LAYERED) ? "1" : "0");
  out.Add(key("visible").c_str(), IsWindowVisible(hwnd) ? "1" : "0");
  BYTE alpha = 0;
  COLORREF colourKey = 0;
  DWORD flags = 0;
  // The call fails for a window whose attributes were never set through
  // SetLayeredWindowAttributes, and can succeed with a colour key alone. Both cases are reported
  // as "none", because alpha then holds no meaningful value.
  if (GetLayeredWindowAttributes(hwnd, &colourKey, &alpha, &flags) && (flags & LWA_ALPHA)) {
    out.Add(key("alpha").c_str(), Decimal(alpha));
  } else {
    out.Add(key("alpha").c_str(), "none");
  }
  RECT r{};
  GetWindowRect(hwnd, &r);
  char rect[96];
  std::snprintf(rect, sizeof(rect), "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
  out.Add(key("rect").c_str(), rect);
}

}  // namespace

int WriteReport(const std::wstring& path) {
  Lines out;
  HWND launcher = FindWindowW(kLauncherClass, nullptr);
  out.Add("running", launcher ? "1" : "0");
  if (launcher) {
    DescribeWindow(out, "launcher", launcher);
    DescribeWindow(out, "tiles", FindWindowExW(launcher, nullptr, kTilesClass, nullptr));
  }
  out.Add("searchpane", FindWindowW(kSearchPaneClass, nullptr) ? "1" : "0");
  out.Add("settingspane", FindWindowW(kSettingsPaneClass, nullptr) ? "1" : "0");
  wchar_t foreground[128] = L"none";
  if (HWND f = GetForegroundWindow()) GetClassNameW(f, foreground, 128);
  char narrow[128];
  std::snprintf(narrow, sizeof(narrow), "%ls", foreground);
  out.Add("foreground", narrow);
  if (launcher) {
    struct Item {
      const char* key;
      Counter counter;
    };
    static constexpr Item kItems[] = {
        {"searchpane_opens", Counter::kSearchPaneOpens},
        {"winq_by_hook", Counter::kWinQByHook},
        {"winq_by_hotkey", Counter::kWinQByHotKey},
        {"wini", Counter::kWinI},
        {"end_keys", Counter::kEndKey},
        {"enter_keys", Counter::kEnterKey},
        {"start_screen_shows", Counter::kStartScreenShows},
        {"launcher_exstyle_changes", Counter::kLauncherExStyleChanges},
        {"tiles_exstyle_changes", Counter::kTilesExStyleChanges},
        {"display_changes", Counter::kDisplayChanges},
        {"settingspane_opens", Counter::kSettingsPaneOpens},
        {"assoc_registered", Counter::kAssocChangeRegistered},
        {"tile_rows", Counter::kTileRows},
        {"hook_installed", Counter::kHookInstalled},
        {"hotkey_registered", Counter::kHotKeyRegistered},
        {"shell_pid", Counter::kProcessId},
        {"launchers_made", Counter::kLaunchersMade},
        {"launcher_alpha_given", Counter::kLauncherAlphaGiven},
    };
    for (const Item& item : kItems) {
      auto v = Ask(launcher, static_cast<WPARAM>(item.counter));
      out.Add(item.key, v ? Decimal(*v) : std::string("none"));
    }
    // Every event in the order the shell saw it, comma-separated.
    std::string events;
    const LRESULT count = Ask(launcher, kEventCount).value_or(0);
    for (LRESULT i = 0; i < count; ++i) {
      if (i) events += ',';
      events += EventName(Ask(launcher, kFirstEvent + static_cast<WPARAM>(i)).value_or(0));
    }
    out.Add("events", events);
  }
  out.Add("accent_id", Optional(ReadUserDword(kAccentKey, kAccentValue)));
  out.Add("max_rows", Optional(ReadUserDword(kGridKey, kRowsValue)));
  out.Add("screen",
          Decimal(GetSystemMetrics(SM_CXSCREEN)) + "x" + Decimal(GetSystemMetrics(SM_CYSCREEN)));

  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return 1;
  const bool ok = std::fwrite(out.text.data(), 1, out.text.size(), file) == out.text.size();
  if (std::fclose(file) != 0 || !ok) return 1;
  return launcher ? 0 : 2;
}

int WaitForShell(unsigned timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!FindWindowW(kControlClass, nullptr)) {
    if (GetTickCount64() >= end) return 2;
    Sleep(100);
  }
  return 0;
}

int QuitShell(unsigned timeoutMs) {
  HWND control = FindWindowW(kControlClass, nullptr);
  if (!control) return 2;
  PostMessageW(control, WM_CLOSE, 0, 0);
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (IsWindow(control)) {
    if (GetTickCount64() >= end) return 1;
    Sleep(50);
  }
  return 0;
}

int ShowStartScreen(bool forTaskList) {
  HWND launcher = FindWindowW(kLauncherClass, nullptr);
  if (!launcher) return 2;
  // What counts is that an answer came, not its value. A shell that does not answer in time gives
  // 1.
  return Ask(launcher, forTaskList ? kShowStartScreenForTaskList : kShowStartScreen) ? 0 : 1;
}

int AskControl(unsigned command) {
  HWND control = FindWindowW(kControlClass, nullptr);
  if (!control) return 2;
  return Ask(control, command).value_or(0) == 1 ? 0 : 1;
}

}  // namespace shellsim
