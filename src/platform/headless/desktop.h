// The simulated Windows desktop behind the headless backend: the windows of
// the shell and of the program, the current user's registry, files, loaded
// libraries, the tray, the keyboard input stream and a virtual clock.
//
// Tests arrange a Desktop, run the program against a HeadlessOs over it, and
// assert on what the Desktop holds afterwards and on its call log, where the
// order of calls is the behaviour. The simulation follows what Windows (and
// Wine, where we measured it) does, so the same contract tests pass here and
// against the real backend.
//
// Call log format: one entry per call that reaches the system, as
// `Win32FunctionName(arg, arg, ...)` with integers in decimal (handles and
// HKEY_CURRENT_USER too, so HKCU shows as 2147483649) and strings in double
// quotes, UTF-8, unescaped. The arguments are those the program passes, in
// the Win32 order, leaving out output buffers and always-NULL parameters:
//   FindWindowW("cls")                 FindWindowExW(parent, 0, "cls")
//   GetWindowLongW(hwnd, index)        SetWindowLongW(hwnd, index, value)
//   UpdateLayeredWindow(hwnd, width, height, blendOp, blendFlags, alpha, alphaFormat, flags)
//   SetLayeredWindowAttributes(hwnd, colorKey, alpha, flags)
//   RedrawWindow(hwnd, flags)          PostMessageW(hwnd, msg, wParam, lParam)
//   RegisterWindowMessageW("name")     GetCursorPos()   SwitchToThisWindow(hwnd, 0|1)
//   keybd_event(vk, scan, flags, extra) MapVirtualKeyW(code, mapType)
//   Sleep(ms)  GetTickCount64()
//   ShellExecuteW(owner, "op", "file", show)  ShellExecuteA(owner, "op", "file", show)
//   SHChangeNotify(eventId, flags)     Shell_NotifyIconW(message, uID)
//   GetSystemMetrics(index)  GetVersionExW()  SetPriorityClass(class)
//   GetWindowsDirectoryW()  GetModuleFileNameW()  CommandLineToArgvW()
//   OpenProcessToken(access)  GetTokenInformation(token, class)  CloseHandle(handle)
//   GetLastError()  FormatMessageW(code)
//   GetFileAttributesW("path")  ReadFile("path")  DecodePicture("Png", byteCount)
//   FindFirstFileW("folder")
//   GetPrivateProfileStringW("section", "key", "default", "path", bufferChars)
//   WritePrivateProfileStringW("section", "key", "value", "path")
//   LoadLibraryW("path")  FindResourceW(module, id, "type")  FreeLibrary(module)
//   RegOpenKeyExW(root, "subKey", access)  RegCreateKeyExW(root, "subKey", access)
//   RegQueryValueExW(key, "name", bufferBytes)  RegSetValueExW(key, "name", type, byteCount)
//   RegDeleteValueW(key, "name")  RegDeleteKeyW(root, "subKey")  RegCloseKey(key)
//   SendMessageTimeoutW(hwnd, 74, tag, byteCount, timeoutMs)  GetFullPathNameW("path")
//   DefWindowProcW(hwnd, msg, wParam, lParam)  SetWinEventHook(notify, message)
// The headless ui backend adds its own entries through LogCall, among them
//   SetForegroundWindow(hwnd)          a form brought to the front
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"

namespace veltrane::headless {

struct Window {
  os::Hwnd hwnd = 0;
  std::wstring className;
  os::Hwnd parent = 0;
  bool ownedByProgram = false;
  std::int32_t style = 0;  // GWL_STYLE
  std::int32_t exStyle = 0;
  // SetLayeredWindowAttributes was called since the window last became
  // layered. Windows then refuses UpdateLayeredWindow until the layered bit is
  // cleared and set again; the simulation does the same.
  bool hasLayeredAttributes = false;
  std::uint32_t colorKey = 0;
  std::uint8_t alpha = 0;
  std::uint32_t layeredFlags = 0;
  // The last successful UpdateLayeredWindow since the window became layered.
  bool hasPushedContent = false;
  int pushedWidth = 0;
  int pushedHeight = 0;
  os::Blend pushedBlend;
  std::uint32_t pushedFlags = 0;
  gfx::Bitmap32 pushedContent;  // a copy of the top-left pushedWidth x pushedHeight of the source
  // The size of the bitmap in the source device context. Windows accepts a
  // source larger than the size it is given and shows its top-left part, so
  // an oversized source never shows on the screen; it is kept to be seen.
  int pushedSourceWidth = 0;
  int pushedSourceHeight = 0;
  int redrawCount = 0;
  std::uint32_t lastRedrawFlags = 0;
  bool visible = false;
};

struct Call {
  std::uint64_t atMs = 0;
  std::string text;
};

struct KeyEvent {
  std::uint64_t atMs = 0;
  std::uint8_t vk = 0;
  std::uint8_t scan = 0;
  std::uint32_t flags = 0;
};

struct PostedMessage {
  os::Hwnd hwnd = 0;
  std::uint32_t msg = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

// Win32 numbers the simulation answers with, beyond those in os.h.
namespace sim {
inline constexpr std::int32_t kErrorInvalidHandle = 6;
inline constexpr std::int32_t kErrorInvalidParameter = 87;
inline constexpr std::int32_t kErrorModNotFound = 126;
inline constexpr std::int32_t kErrorBadExeFormat = 193;
inline constexpr std::int32_t kErrorInvalidIndex = 1413;
inline constexpr int kGwlStyle = -16;
}  // namespace sim

class Desktop {
 public:
  // Makes a private temporary folder on the host for the simulated files;
  // the destructor removes it.
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // --- windows -------------------------------------------------------------
  // Handles are never reused. Children are kept in creation order, which is
  // their z-order on Windows, so FindWindowExW finds the first one created.
  // Among top-level windows of one class FindWindowW finds the newest one, as
  // a newly created window goes on top of the z-order.
  os::Hwnd AddWindow(const std::wstring& className, os::Hwnd parent = 0,
                     bool ownedByProgram = false);
  void RemoveWindow(os::Hwnd hwnd);  // also removes its descendants
  Window* Find(os::Hwnd hwnd);       // nullptr when gone
  const Window* Find(os::Hwnd hwnd) const;
  // FindWindowW / FindWindowExW semantics, without logging. Class names
  // compare without regard to case.
  os::Hwnd FindTopLevel(const std::wstring& className) const;
  os::Hwnd FindChild(os::Hwnd parent, const std::wstring& className) const;
  std::vector<os::Hwnd> Windows() const;  // all, in creation order

  struct StartScreen {
    os::Hwnd launcher = 0;
    os::Hwnd tiles = 0;
  };
  // A visible top-level "ImmersiveLauncher" with a "DirectUIHWND" child, both
  // without extended styles, as the shell leaves them.
  StartScreen AddStartScreen();
  // The shell ends and starts again, as Explorer does after a crash: its
  // launcher windows go with what the program put on them, the tray loses
  // every icon, a new Start Screen is made, and then "TaskbarCreated" is
  // posted to each top-level window of the program.
  StartScreen RestartShell();

  // RegisterWindowMessageW's table, one for the whole desktop as on
  // Windows: the same name gives the same number in every process.
  std::uint32_t RegisterMessage(const std::wstring& name);
  // The program's out-of-context hook on window creation: each window added
  // that the program does not own is posted to `notify` as `message` with
  // its handle in wParam.
  struct CreationWatch {
    os::Hwnd notify = 0;
    std::uint32_t message = 0;
  };
  std::vector<CreationWatch> creationWatches;

  // Messages posted to program-owned windows (or to the thread, hwnd 0), for
  // the headless message loop to deliver.
  std::deque<PostedMessage> posted;
  // The system's default window procedure: WM_SYSCOMMAND with SC_TASKLIST
  // shows the Start Screen (startScreenShownCount++, the launcher window, if
  // any, becomes visible); everything else returns 0. Logged as
  // DefWindowProcW.
  std::intptr_t DefaultWindowProc(os::Hwnd hwnd, std::uint32_t msg, std::uintptr_t wParam,
                                  std::intptr_t lParam);
  int startScreenShownCount = 0;
  // What a window of the program answers to WM_COPYDATA sent to it (its tag
  // and bytes): the headless ui backend registers each form's here. Windows
  // without one answer 0, as DefWindowProcW does.
  using CopyDataReceiver =
      std::function<std::intptr_t(std::uintptr_t, std::span<const std::uint8_t>)>;
  std::map<os::Hwnd, CopyDataReceiver> copyDataReceivers;
  // Named mutexes, each with the process (its HeadlessOs) that made it; a
  // name goes when that process ends.
  std::map<std::wstring, const void*> namedMutexes;

  // --- the program's worker thread ------------------------------------------------
  // Jobs handed to a worker wait here, oldest first, until the test lets the
  // worker go on: FinishWork runs the oldest to its end and then posts its
  // message, as the thread would; false when none waits. Nothing runs on its
  // own, so a test sees each step in the order it chooses.
  struct WorkItem {
    const void* worker = nullptr;
    std::function<void()> run;  // the job, then its posted message
  };
  std::deque<WorkItem> work;
  bool FinishWork();

  // --- virtual clock ---------------------------------------------------------
  // Starts at 0. Sleep advances it without firing timers (the GUI thread is
  // blocked); Advance fires the timers that fall due, in time order (ties by
  // timer id), each at its own due time, and may fire one several times.
  std::uint64_t Now() const { return now_; }
  // The user's clock (GetLocalTime) shows this time of day, in minutes after
  // midnight, when the virtual clock is at 0.
  std::uint64_t clockStartMinutes = 9 * 60;
  void Advance(std::uint64_t ms);
  void SleepFor(std::uint64_t ms) { now_ += ms; }
  // The machine sleeps for `ms` and wakes by the user's hand. The clock runs
  // on, but timers do not count the time asleep: each falls due as much
  // later as the sleep lasted. Each top-level window of the program is then
  // posted WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC and then with
  // PBT_APMRESUMESUSPEND, as Windows sends them after such a wake.
  void SleepMachine(std::uint64_t ms);
  // Replaces an existing timer with that id, restarting its interval. A tick
  // may add or remove timers, itself included.
  void AddTimer(std::uintptr_t id, std::uint32_t intervalMs, std::function<void()> tick);
  void RemoveTimer(std::uintptr_t id);
  bool HasTimer(std::uintptr_t id) const;

  // --- call log --------------------------------------------------------------
  const std::vector<Call>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // Texts of the calls whose text starts with `prefix`, in order.
  std::vector<std::string> LogTexts(std::string_view prefix = {}) const;
  void LogCall(std::string text);

  // --- keyboard --------------------------------------------------------------
  // Every keybd_event. The simulated shell opens a visible top-level
  // "SearchPane" window when Q is pressed while the left Windows key is held
  // (pressed and not yet released) and a launcher window exists; one pane at
  // most. Nothing else reacts to keys.
  std::vector<KeyEvent> keyEvents;
  void InjectKey(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags);
  // The US keyboard's scan code for a virtual key (MAPVK_VK_TO_VSC), 0 when
  // the key has none.
  static std::uint32_t ScanCodeOf(std::uint32_t vk);

  // --- system ----------------------------------------------------------------
  // The screen in physical pixels, at the system's dpi.
  int screenWidth = 1920;
  int screenHeight = 1080;
  int dpi = 96;
  // The program's application manifest, as the loader reads it from the
  // program file: the one built into veltrane.exe unless a test replaces it.
  // A process it does not declare dpi-aware gets virtualised metrics.
  std::string programManifest;
  os::Version version{6, 2};
  std::uint32_t elevationType = 1;
  std::uint32_t elevated = 0;
  bool tokenOpenFails = false;
  std::uint32_t tokenOpenError = 5;
  int openTokens = 0;                  // token handles not yet closed
  std::uint32_t priorityClass = 0x20;  // NORMAL_PRIORITY_CLASS
  std::wstring windowsDirectory = L"C:\\Windows";
  std::wstring modulePath = L"C:\\Program Files\\Veltrane\\veltrane.exe";
  std::vector<std::wstring> arguments;
  // Where relative paths start (GetFullPathNameW).
  std::wstring currentDirectory = L"C:\\Users\\User";
  os::Point cursorPos{};
  // FormatMessageW's table; texts end in "\r\n" as the system's do. Codes
  // missing here format to an empty text (FormatMessageW fails).
  std::map<std::uint32_t, std::wstring> systemMessages;

  // --- files -----------------------------------------------------------------
  // A Windows path maps into the private folder: "C:\a\b.ini" becomes
  // <folder>/C/a/b.ini; "/" counts as "\"; ".." cannot climb out of the
  // folder; a path without a drive lands under <folder>/relative. Names are
  // case-sensitive here (NTFS is not): tests and the program must spell a
  // path the same way each time. Text crosses as UTF-8 on the host.
  std::filesystem::path HostPath(const std::wstring& windowsPath) const;
  void WriteFile(const std::wstring& windowsPath, const std::vector<std::uint8_t>& bytes);
  void WriteFile(const std::wstring& windowsPath, std::string_view text);
  std::optional<std::string> ReadFileText(const std::wstring& windowsPath) const;
  void MakeFolder(const std::wstring& windowsPath);

  // --- libraries -------------------------------------------------------------
  // A library file whose resources are keyed by (type name, numeric id); type
  // names compare without regard to case. Also creates the file. Loading the
  // same file twice gives the same module and counts twice.
  void AddLibrary(const std::wstring& windowsPath,
                  std::map<std::pair<std::wstring, int>, std::vector<std::uint8_t>> resources);
  int loadedLibraries = 0;  // LoadLibrary calls not yet matched by FreeLibrary

  // --- registry (HKEY_CURRENT_USER) -------------------------------------------
  // Key paths without a leading backslash, compared without regard to case.
  void SetRegValue(const std::wstring& keyPath, const std::wstring& name, std::uint32_t type,
                   std::vector<std::uint8_t> data);  // creates the key
  std::optional<os::RegValue> GetRegValue(const std::wstring& keyPath,
                                          const std::wstring& name) const;
  void DeleteRegValue(const std::wstring& keyPath, const std::wstring& name);
  void CreateRegKey(const std::wstring& keyPath);
  bool RegKeyExists(const std::wstring& keyPath) const;
  // Opening or creating the key (existing or not) asking for any of these
  // access bits fails with ERROR_ACCESS_DENIED. A missing key cannot be
  // created under a key that denies KEY_CREATE_SUB_KEY.
  void DenyRegAccess(const std::wstring& keyPath, std::uint32_t deniedAccessMask);
  int openRegKeys = 0;  // handles currently open

  // --- fault injection ---------------------------------------------------------
  // The next `count` calls of the named Win32 function (as in the log, e.g.
  // "RegSetValueExW", "WritePrivateProfileStringW", "LoadLibraryW") fail with
  // `error`: registry functions return it, the others fail their own way
  // (false, 0, nothing) and leave it for GetLastError.
  void InjectFailure(const std::string& win32FunctionName, std::int32_t error, int count = 1);
  // The error to fail this call with, consuming one injection.
  std::optional<std::int32_t> TakeFailure(const std::string& win32FunctionName);
  // The next WriteFile, or the next rewrite of a file by
  // WritePrivateProfileStringW, stops after `bytesWritten` bytes, as on a
  // full disk: the file is created (or emptied) and keeps what was written
  // before the call fails with `error` (the profile call does not fail: see
  // FillDisk).
  struct PartialWrite {
    std::size_t bytesWritten = 0;
    std::int32_t error = 112;  // ERROR_DISK_FULL
  };
  void InjectPartialWrite(std::size_t bytesWritten, std::int32_t error = 112);
  std::optional<PartialWrite> TakePartialWrite();
  // From now on the drive has only `freeBytes` left. A file written anew
  // first gives back what it held; a write that needs more than is left keeps
  // what fits, and WriteFile then fails with ERROR_DISK_FULL while
  // WritePrivateProfileStringW answers TRUE over the cut file, as Wine's does
  // (it never looks at what its writes did). Deleting a file, or moving one
  // over it, gives its bytes back. GetDiskFreeSpaceExW answers what is left.
  void FillDisk(std::uint64_t freeBytes);
  // What is left on a filled drive; nothing while the drive has room to spare.
  std::optional<std::uint64_t> DiskFree() const { return diskFree_; }
  // Of `wanted` bytes for a file that held `oldSize`, how many fit; they are
  // taken from what is left.
  std::size_t TakeRoom(std::uint64_t oldSize, std::size_t wanted);
  void GiveRoom(std::uint64_t bytes);

  // --- tray and shell ------------------------------------------------------------
  // By uID. NIM_ADD fails while taskbarExists is false and for an icon that is
  // already there; NIM_DELETE fails for one that is not.
  std::map<std::uint32_t, os::TrayIcon> trayIcons;
  bool taskbarExists = true;
  // One entry per ShellExecuteW/A: "<operation>|<file>", e.g. "open|https://...".
  std::vector<std::wstring> shellExecuted;
  // SHChangeNotify events, by event id.
  std::vector<std::int32_t> shellNotifications;

  // --- used by HeadlessOs ----------------------------------------------------------
  struct RegKey {
    std::map<std::wstring, std::pair<std::wstring, os::RegValue>>
        values;  // upper name -> (name, value)
  };
  struct Library {
    std::map<std::pair<std::wstring, int>, std::vector<std::uint8_t>> resources;  // upper type
  };
  std::map<std::wstring, RegKey> regKeys;                       // by upper-cased path
  std::map<std::wstring, std::uint32_t> regDenied;              // by upper-cased path
  std::map<std::string, Library> libraries;                     // by host path
  std::map<std::wstring, std::uint32_t> registeredMessages;     // by upper-cased name
  static std::wstring RegPathKey(const std::wstring& keyPath);  // normalised, upper-cased
  std::uint32_t lastError = 0;

 private:
  struct Timer {
    std::uint32_t intervalMs = 0;
    std::uint64_t dueAt = 0;
    std::function<void()> tick;
  };
  std::filesystem::path root_;
  std::map<os::Hwnd, Window> windows_;
  os::Hwnd nextHwnd_ = 1000;
  std::uint64_t now_ = 0;
  std::map<std::uintptr_t, Timer> timers_;
  std::vector<Call> log_;
  std::map<std::string, std::pair<std::int32_t, int>> failures_;
  std::optional<PartialWrite> partialWrite_;
  std::optional<std::uint64_t> diskFree_;
  bool lwinDown_ = false;
};

}  // namespace veltrane::headless
