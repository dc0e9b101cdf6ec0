// What the simulated shell and its command-line clients (--report, --quit,
// --show-start) agree on. The clients run as separate processes, so everything
// here crosses a process boundary: window classes, and one registered message
// whose wParam picks a counter and whose result is that counter.
#pragma once

#include <windows.h>

#include "shell/contract.h"

namespace shellsim {

// The shell's windows and registry values, as the program's contract with the
// shell names them.
inline constexpr const wchar_t* kLauncherClass = veltrane::shell::kLauncherClass.data();
inline constexpr const wchar_t* kTilesClass = veltrane::shell::kTileSurfaceClass.data();
inline constexpr const wchar_t* kSearchPaneClass = veltrane::shell::kSearchPaneClass.data();
inline constexpr const wchar_t* kAccentKey = veltrane::shell::kAccentKey.data();
inline constexpr const wchar_t* kAccentValue = veltrane::shell::kAccentValue.data();
inline constexpr const wchar_t* kGridKey = veltrane::shell::kGridKey.data();
inline constexpr const wchar_t* kRowsValue = veltrane::shell::kRowCountValue.data();
// What Win+I opens: the settings pane, which takes the keyboard focus.
inline constexpr wchar_t kSettingsPaneClass[] = L"SettingsPane";
inline constexpr wchar_t kLauncherTitle[] = L"Start (simulated)";
inline constexpr wchar_t kQueryMessageName[] = L"VeltraneShellSimQuery";
// A hidden window that lives as long as the shell, launcher or not: the
// clients' way in when there is no launcher (--add-launcher, --restart, --quit).
inline constexpr wchar_t kControlClass[] = L"VeltraneShellSimControl";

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
  kSettingsPaneOpens,
  kAssocChangeRegistered,  // SHChangeNotifyRegister accepted the shell's window
  kLaunchersMade,          // launcher windows made since the shell started
  // The alpha another program last gave the launcher with
  // SetLayeredWindowAttributes, read while it held it: now, or just before
  // its layered style was last taken off. -1 for none since it was made.
  kLauncherAlphaGiven,
};

// Not counters: ask the shell to come forward as the Start Screen would, as
// the default window procedure's SC_TASKLIST (through taskman.exe) or as the
// --show-start command.
inline constexpr WPARAM kShowStartScreen = 100;
inline constexpr WPARAM kShowStartScreenForTaskList = 101;
// Asked of the control window: make the launcher (when there is none), or
// restart as Explorer does (its windows destroyed and made again, then
// "TaskbarCreated" broadcast). Both answer 1 when the launcher is there.
inline constexpr WPARAM kAddLauncher = 102;
inline constexpr WPARAM kRestartShell = 103;

// What the shell saw, one entry per event, in order. kEventCount gives how
// many there are; kFirstEvent + i gives the i-th (from 0) as an Event.
inline constexpr WPARAM kEventCount = 999;
inline constexpr WPARAM kFirstEvent = 1000;

enum class Event : LRESULT {
  kWinQHeld = 1,  // Win+Q, the Windows key down from before Q's press until after its release
  kWinQLetGo,     // Win+Q, but the Windows key came up before Q did
  kWinIHeld,
  kWinILetGo,
  kLoneQ,  // Q pressed without the Windows key: a plain letter, no combination
  kLoneI,
  kEndAtSettings,  // End reached the settings pane, which had the keyboard focus
  kEndElsewhere,   // End went to another window
  kEnterAtSettings,
  kEnterElsewhere,
  kTaskList,      // WM_SYSCOMMAND SC_TASKLIST reached the shell (through taskman.exe)
  kShowStart,     // --show-start
  kAssocChanged,  // SHChangeNotify(SHCNE_ASSOCCHANGED) delivered to the shell
};

inline const char* EventName(LRESULT e) {
  switch (static_cast<Event>(e)) {
    case Event::kWinQHeld:
      return "winq:held";
    case Event::kWinQLetGo:
      return "winq:let-go";
    case Event::kWinIHeld:
      return "wini:held";
    case Event::kWinILetGo:
      return "wini:let-go";
    case Event::kLoneQ:
      return "q:no-win";
    case Event::kLoneI:
      return "i:no-win";
    case Event::kEndAtSettings:
      return "end:settings";
    case Event::kEndElsewhere:
      return "end:elsewhere";
    case Event::kEnterAtSettings:
      return "enter:settings";
    case Event::kEnterElsewhere:
      return "enter:elsewhere";
    case Event::kTaskList:
      return "tasklist";
    case Event::kShowStart:
      return "show-start";
    case Event::kAssocChanged:
      return "assoc-changed";
  }
  return "unknown";
}

}  // namespace shellsim
