// What the simulated shell and its command-line clients (--report, --quit,
// --show-start) agree on. The clients run as separate processes, so everything
// here crosses a process boundary: window classes, and one registered message
// whose wParam picks a counter and whose result is that counter.
#pragma once

#include <windows.h>

namespace shellsim {

inline constexpr wchar_t kLauncherClass[] = L"ImmersiveLauncher";
inline constexpr wchar_t kTilesClass[] = L"DirectUIHWND";
inline constexpr wchar_t kSearchPaneClass[] = L"SearchPane";
inline constexpr wchar_t kLauncherTitle[] = L"Start (simulated)";
inline constexpr wchar_t kQueryMessageName[] = L"VeltraneShellSimQuery";

inline constexpr wchar_t kAccentKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
inline constexpr wchar_t kAccentValue[] = L"AccentId_v8.00";
inline constexpr wchar_t kGridKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid";
inline constexpr wchar_t kRowsValue[] = L"Layout_MaximumRowCount";

// Counters the running shell keeps; asked for with the query message.
enum class Counter : WPARAM {
  kSearchPaneOpens = 1,
  kWinQByHook,
  kWinQByHotKey,
  kWinI,
  kEndKey,
  kEnterKey,
  kStartScreenShows,
  kLauncherExStyleChanges,
  kTilesExStyleChanges,
  kHookInstalled,
  kHotKeyRegistered,
  kTileRows,
  kProcessId,
  kDisplayChanges,
};

// Not a counter: asks the shell to come forward as the Start Screen would.
inline constexpr WPARAM kShowStartScreen = 100;

}  // namespace shellsim
