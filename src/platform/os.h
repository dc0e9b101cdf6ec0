// The one boundary between the program and the operating system.
//
// Everything the program asks of Windows goes through `Os`. Numbers the
// program passes (access masks, flags, message numbers, error codes) cross
// unchanged, so the headless simulation's call log shows exactly what Windows
// would see. Nothing here decides behaviour; callers above the boundary do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/picture.h"

namespace veltrane::os {

// Opaque handles. 0 means "none", as in Win32.
using Hwnd = std::uintptr_t;
using Hkey = std::uintptr_t;
using Handle = std::uintptr_t;
using Module = std::uintptr_t;

// Win32 numbers the program passes through the boundary, named once.
namespace win {
inline constexpr Hkey kHkeyCurrentUser = 0x80000001u;

inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyReadFallback =
    0x20009;  // STANDARD_RIGHTS_READ | QUERY | ENUMERATE
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

inline constexpr std::int32_t kErrorSuccess = 0;
inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorAccessDenied = 5;
inline constexpr std::int32_t kErrorMoreData = 234;
inline constexpr std::int32_t kErrorKeyDeleted = 1018;
inline constexpr std::int32_t kErrorInvalidWindowHandle = 1400;

inline constexpr int kGwlExStyle = -20;
inline constexpr std::uint32_t kWsExLayered = 0x00080000;
inline constexpr std::uint32_t kLwaAlpha = 2;
inline constexpr std::uint32_t kUlwAlpha = 2;
inline constexpr std::uint32_t kRedrawForLauncher = 0x0485;  // INVALIDATE|ERASE|ALLCHILDREN|FRAME

inline constexpr std::uint32_t kWmNull = 0x0000;
inline constexpr std::uint32_t kWmDestroy = 0x0002;
inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::uint32_t kWmQuit = 0x0012;
inline constexpr std::uint32_t kWmCopyData = 0x004A;
inline constexpr std::uint32_t kWmDisplayChange = 0x007E;
inline constexpr std::uint32_t kWmSysCommand = 0x0112;
inline constexpr std::uint32_t kWmPowerBroadcast = 0x0218;
// WM_POWERBROADCAST's wParam after a sleep: every wake brings the automatic
// one, a wake by the user the other one as well.
inline constexpr std::uintptr_t kPbtApmResumeSuspend = 0x0007;
inline constexpr std::uintptr_t kPbtApmResumeAutomatic = 0x0012;
inline constexpr std::uint32_t kWmLButtonUp = 0x0202;
inline constexpr std::uint32_t kWmRButtonDown = 0x0204;
inline constexpr std::uint32_t kWmUser = 0x0400;
inline constexpr std::uint32_t kWmApp = 0x8000;
inline constexpr std::uintptr_t kScTaskList = 0xF130;

// Virtual keys: those the program presses for the shell and those its
// controls take.
inline constexpr std::uint32_t kVkReturn = 0x0D;
inline constexpr std::uint32_t kVkSpace = 0x20;
inline constexpr std::uint32_t kVkPageUp = 0x21;
inline constexpr std::uint32_t kVkPageDown = 0x22;
inline constexpr std::uint32_t kVkEnd = 0x23;
inline constexpr std::uint32_t kVkHome = 0x24;
inline constexpr std::uint32_t kVkLeft = 0x25;
inline constexpr std::uint32_t kVkUp = 0x26;
inline constexpr std::uint32_t kVkRight = 0x27;
inline constexpr std::uint32_t kVkDown = 0x28;
inline constexpr std::uint32_t kVkI = 0x49;
inline constexpr std::uint32_t kVkQ = 0x51;
inline constexpr std::uint32_t kVkLWin = 0x5B;

inline constexpr std::uint32_t kKeyEventKeyUp = 2;
inline constexpr std::uint32_t kMapVkToVsc = 0;

inline constexpr std::uint32_t kTokenQuery = 8;
inline constexpr std::uint32_t kTokenElevationTypeClass = 18;
inline constexpr std::uint32_t kTokenElevationClass = 20;

inline constexpr std::uint32_t kBelowNormalPriorityClass = 0x4000;

inline constexpr int kSmCxScreen = 0;
inline constexpr int kSmCyScreen = 1;

inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShow = 5;

inline constexpr std::int32_t kShcneAssocChanged = 0x08000000;
inline constexpr std::uint32_t kShcnfIdList = 0;

inline constexpr std::uint32_t kNimAdd = 0;
inline constexpr std::uint32_t kNimModify = 1;
inline constexpr std::uint32_t kNimDelete = 2;
// NIF_INFO: the record carries a balloon.
inline constexpr std::uint32_t kNifInfo = 0x10;

inline constexpr std::uint32_t kCpAcp = 0;
inline constexpr std::uint32_t kCpUtf8 = 65001;

inline constexpr std::uint32_t kMoveFileReplaceExisting = 1;
inline constexpr std::uint32_t kMoveFileWriteThrough = 8;
inline constexpr std::int32_t kErrorDiskFull = 112;
}  // namespace win

// BLENDFUNCTION, byte for byte.
struct Blend {
  std::uint8_t blendOp = 0;
  std::uint8_t blendFlags = 0;
  std::uint8_t sourceConstantAlpha = 255;
  std::uint8_t alphaFormat = 0;
  bool operator==(const Blend&) const = default;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// The time of day on the user's clock.
struct LocalTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
};

// The fields of NOTIFYICONDATAW the program sets; the rest stay zero.
struct TrayIcon {
  std::uint32_t cbSize = 0;
  Hwnd hwnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  bool hasIcon = false;  // the program's main icon
  std::wstring tip;
  // With NIF_INFO in uFlags: a balloon with this title and text.
  std::wstring infoTitle;
  std::wstring info;
};

// A registry value as read: its type and raw bytes.
struct RegValue {
  std::uint32_t type = win::kRegNone;
  std::vector<std::uint8_t> data;
};

// A thread of its own for slow work, so the window keeps answering. Jobs run
// one at a time, in the order given, on a thread where the system's picture
// decoders are ready (COM initialised). After each job the worker posts
// `message` with `wParam` to `notify`; the job's result travels by whatever
// the job and its caller share, never by the message itself.
class Worker {
 public:
  // Waits for the job under way to end; jobs not yet started are dropped.
  virtual ~Worker() = default;
  virtual void Run(std::function<void()> job, Hwnd notify, std::uint32_t message,
                   std::uintptr_t wParam) = 0;
};

class Os {
 public:
  virtual ~Os() = default;

  // --- windows -------------------------------------------------------------
  // FindWindowW(cls, NULL): hidden windows count.
  virtual Hwnd FindWindow(const std::wstring& className) = 0;
  // FindWindowExW(parent, NULL, cls, NULL): the first direct child of a class.
  virtual Hwnd FindChildWindow(Hwnd parent, const std::wstring& className) = 0;
  virtual std::int32_t GetWindowLong(Hwnd hwnd, int index) = 0;
  virtual std::int32_t SetWindowLong(Hwnd hwnd, int index, std::int32_t value) = 0;
  // UpdateLayeredWindow(hwnd, NULL, NULL, &size, source's memory DC, &(0,0),
  // 0, &blend, flags). The source is read as a 32-bit top-down DIB.
  virtual bool UpdateLayeredWindow(Hwnd hwnd, int width, int height, const gfx::Bitmap32& source,
                                   const Blend& blend, std::uint32_t flags) = 0;
  virtual bool SetLayeredWindowAttributes(Hwnd hwnd, std::uint32_t colorKey, std::uint8_t alpha,
                                          std::uint32_t flags) = 0;
  // RedrawWindow(hwnd, NULL, NULL, flags).
  virtual bool RedrawWindow(Hwnd hwnd, std::uint32_t flags) = 0;
  virtual bool PostMessage(Hwnd hwnd, std::uint32_t msg, std::uintptr_t wParam,
                           std::intptr_t lParam) = 0;
  virtual std::uint32_t RegisterWindowMessage(const std::wstring& name) = 0;
  // SendMessageTimeoutW(hwnd, WM_COPYDATA, 0, {tag, size, bytes},
  // SMTO_ABORTIFHUNG, timeoutMs): the window's answer, or nothing when it
  // gave none in time (gone, hung, timed out, or the system would not
  // deliver it). The receiver may bring a window or box of its own to the
  // front.
  virtual std::optional<std::intptr_t> SendCopyData(Hwnd hwnd, std::uintptr_t tag,
                                                    const std::vector<std::uint8_t>& data,
                                                    std::uint32_t timeoutMs) = 0;
  virtual Point GetCursorPos() = 0;
  virtual void SwitchToThisWindow(Hwnd hwnd, bool altTab) = 0;
  // SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, NULL, proc, 0,
  // 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS): from now on, every
  // window another process creates is posted to `notify` as `message` with
  // the window's handle in wParam, until the process ends. The system calls
  // back only when a window is made, never while nothing happens. False when
  // the system takes no such hook.
  virtual bool WatchWindowsCreated(Hwnd notify, std::uint32_t message) = 0;

  // --- keyboard ------------------------------------------------------------
  virtual void KeybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags,
                          std::uintptr_t extraInfo) = 0;
  virtual std::uint32_t MapVirtualKey(std::uint32_t code, std::uint32_t mapType) = 0;

  // --- time ----------------------------------------------------------------
  virtual void Sleep(std::uint32_t ms) = 0;
  virtual std::uint64_t TickCount() = 0;
  // GetLocalTime.
  virtual LocalTime GetLocalTime() = 0;

  // --- shell ---------------------------------------------------------------
  virtual void ShellExecuteW(Hwnd owner, const std::wstring& operation, const std::wstring& file,
                             int showCmd) = 0;
  virtual void ShellExecuteA(Hwnd owner, const std::string& operation, const std::string& file,
                             int showCmd) = 0;
  virtual void ShChangeNotify(std::int32_t eventId, std::uint32_t flags) = 0;
  virtual bool ShellNotifyIcon(std::uint32_t message, const TrayIcon& icon) = 0;

  // --- system --------------------------------------------------------------
  virtual int GetSystemMetrics(int index) = 0;
  // The version the system reports to the program (GetVersionExW).
  virtual Version GetVersion() = 0;
  virtual bool SetPriorityClass(std::uint32_t priorityClass) = 0;
  // GetWindowsDirectoryW into a MAX_PATH buffer, without a trailing backslash.
  virtual std::wstring GetWindowsDirectory() = 0;
  // GetModuleFileNameW(NULL): the running program file's full path.
  virtual std::wstring GetModuleFileName() = 0;
  // The arguments after the program path, split the platform's way
  // (CommandLineToArgvW).
  virtual std::vector<std::wstring> GetArguments() = 0;

  // --- one copy at a time -------------------------------------------------
  // CreateMutexW(NULL, FALSE, name), held until the process ends: false when
  // the name was taken already (by another process, or by an earlier call),
  // true when this call made it or the system made none for another reason.
  virtual bool CreateNamedMutex(const std::wstring& name) = 0;

  // --- process token -------------------------------------------------------
  // OpenProcessToken(GetCurrentProcess(), access, &token).
  virtual bool OpenProcessToken(std::uint32_t access, Handle* token) = 0;
  // GetTokenInformation into a 4-byte buffer; the value is left as it was on
  // failure.
  virtual bool GetTokenInformation(Handle token, std::uint32_t infoClass, std::uint32_t* value) = 0;
  virtual bool CloseHandle(Handle handle) = 0;
  virtual std::uint32_t GetLastError() = 0;
  // FormatMessageW(FROM_SYSTEM | IGNORE_INSERTS, code, default language).
  virtual std::wstring FormatSystemMessage(std::uint32_t code) = 0;

  // --- files ---------------------------------------------------------------
  virtual bool FileExists(const std::wstring& path) = 0;
  // GetFileAttributesW: whether a folder (not a file) is at `path`.
  virtual bool FolderExists(const std::wstring& path) = 0;
  // GetFullPathNameW: `path` made absolute against the current directory,
  // "." and ".." resolved; the path unchanged when that fails.
  virtual std::wstring GetFullPathName(const std::wstring& path) = 0;
  // The whole file, or nothing with the system's reason in *error. A file
  // larger than `maxBytes` is not read at all: nothing, with *error left as it
  // was and the file's size in *tooLarge.
  virtual std::optional<std::vector<std::uint8_t>> ReadFile(const std::wstring& path,
                                                            std::uint64_t maxBytes,
                                                            std::wstring* error,
                                                            std::uint64_t* tooLarge) = 0;
  // FindFirstFileW / FindNextFileW over "<folder>\\*": the names of the files
  // directly in `folder` (no folders, no "." or ".."), in the order the system
  // gives them; nothing when the folder cannot be listed (missing, not a
  // folder, no access). `folder` may end in a backslash.
  virtual std::optional<std::vector<std::wstring>> ListFiles(const std::wstring& folder) = 0;
  // CreateFileW(CREATE_ALWAYS) and WriteFile: the file holds exactly `bytes`,
  // or false with the reason left for GetLastError.
  virtual bool WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) = 0;
  // MoveFileExW(from, to, flags).
  virtual bool MoveFileEx(const std::wstring& from, const std::wstring& to,
                          std::uint32_t flags) = 0;
  // CreateFileW(OPEN_EXISTING) and FlushFileBuffers: what was written to the
  // file is on the disk, not only in the system's cache.
  virtual bool FlushFile(const std::wstring& path) = 0;
  // DeleteFileW.
  virtual bool DeleteFile(const std::wstring& path) = 0;
  // GetDiskFreeSpaceExW(folder): the bytes the user may still write on the
  // folder's volume (quotas counted), nothing when the system cannot tell.
  virtual std::optional<std::uint64_t> GetDiskFreeSpace(const std::wstring& folder) = 0;

  // --- text in a code page -------------------------------------------------
  // MultiByteToWideChar(codePage, 0, ...): the bytes as the system reads text
  // of that code page.
  virtual std::wstring MultiByteToWideChar(std::uint32_t codePage,
                                           const std::vector<std::uint8_t>& bytes) = 0;
  // WideCharToMultiByte(codePage, 0, ..., NULL, NULL): a character the code
  // page lacks becomes its closest match, or the code page's default one.
  virtual std::vector<std::uint8_t> WideCharToMultiByte(std::uint32_t codePage,
                                                        const std::wstring& text) = 0;
  // StrCmpLogicalW: below, at or above 0 as `a` comes before, with or after
  // `b` in the order Explorer shows names (numbers by value, case ignored).
  virtual int StrCmpLogical(const std::wstring& a, const std::wstring& b) = 0;

  // --- picture decoding ----------------------------------------------------
  // Decodes a picture of a format other than Bmp (which the portable reader
  // handles) into 32-bit ARGB. Throws veltrane::Error with the decoder's own
  // message when the data cannot be read.
  virtual gfx::Bitmap32 DecodePicture(gfx::PictureFormat format,
                                      const std::vector<std::uint8_t>& bytes) = 0;
  // A worker thread whose jobs may call ReadFile, FolderExists and DecodePicture.
  virtual std::unique_ptr<Worker> CreateWorker() = 0;

  // --- private-profile INI -------------------------------------------------
  // GetPrivateProfileStringW with a buffer of `bufferChars` characters.
  virtual std::wstring GetPrivateProfileString(const std::wstring& section, const std::wstring& key,
                                               const std::wstring& defaultValue,
                                               const std::wstring& path,
                                               std::uint32_t bufferChars) = 0;
  virtual bool WritePrivateProfileString(const std::wstring& section, const std::wstring& key,
                                         const std::wstring& value, const std::wstring& path) = 0;
  // WritePrivateProfileStringW(NULL, NULL, NULL, path): whatever the system
  // keeps of the file in memory goes to the file, and is forgotten.
  virtual void FlushPrivateProfile(const std::wstring& path) = 0;

  // --- libraries and resources ---------------------------------------------
  virtual Module LoadLibrary(const std::wstring& path) = 0;
  // FindResourceW(module, MAKEINTRESOURCE(id), type), LoadResource,
  // LockResource, SizeofResource: the bytes, or nothing when not found.
  virtual std::optional<std::vector<std::uint8_t>> ReadResource(Module module, int id,
                                                                const std::wstring& type) = 0;
  virtual bool FreeLibrary(Module module) = 0;

  // --- registry (error codes as Win32 returns them) ------------------------
  virtual std::int32_t RegOpenKeyEx(Hkey root, const std::wstring& subKey, std::uint32_t access,
                                    Hkey* result) = 0;
  // RegCreateKeyExW(root, subKey, 0, NULL, REG_OPTION_NON_VOLATILE, access, NULL, result, NULL).
  virtual std::int32_t RegCreateKeyEx(Hkey root, const std::wstring& subKey, std::uint32_t access,
                                      Hkey* result) = 0;
  // RegQueryValueExW into a buffer of `bufferBytes` bytes; ERROR_MORE_DATA
  // when the data is longer. On success *value holds the type and bytes.
  virtual std::int32_t RegQueryValueEx(Hkey key, const std::wstring& name,
                                       std::uint32_t bufferBytes, RegValue* value) = 0;
  virtual std::int32_t RegSetValueEx(Hkey key, const std::wstring& name, std::uint32_t type,
                                     const std::vector<std::uint8_t>& data) = 0;
  virtual std::int32_t RegDeleteValue(Hkey key, const std::wstring& name) = 0;
  // RegDeleteKeyW(root, subKey): only a key without subkeys goes.
  virtual std::int32_t RegDeleteKey(Hkey root, const std::wstring& subKey) = 0;
  // RegQueryInfoKeyW: how many subkeys and values the key holds (the key
  // opened with KEY_QUERY_VALUE).
  virtual std::int32_t RegQueryInfoKey(Hkey key, std::uint32_t* subKeys, std::uint32_t* values) = 0;
  virtual std::int32_t RegCloseKey(Hkey key) = 0;
};

// An owning holder of one handle the boundary gave out: what it holds is
// closed when it goes, on every path, exactly once. It moves and never
// copies; 0 holds nothing.
template <typename T, auto Close>
class Unique {
 public:
  Unique() = default;
  Unique(Os& os, T value) : os_(&os), value_(value) {}
  ~Unique() { Reset(); }
  Unique(Unique&& other) noexcept : os_(other.os_), value_(std::exchange(other.value_, T{})) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) {
      Reset();
      os_ = other.os_;
      value_ = std::exchange(other.value_, T{});
    }
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  T Get() const { return value_; }
  explicit operator bool() const { return value_ != T{}; }
  // Closes what it holds, then holds nothing.
  void Reset() {
    if (value_ != T{}) (os_->*Close)(std::exchange(value_, T{}));
  }
  // The place a call fills in (an out-parameter): what it held is closed
  // first, and what the call puts there is held from then on.
  T* Put(Os& os) {
    Reset();
    os_ = &os;
    return &value_;
  }

 private:
  Os* os_ = nullptr;
  T value_{};
};

using UniqueKey = Unique<Hkey, &Os::RegCloseKey>;
using UniqueHandle = Unique<Handle, &Os::CloseHandle>;
using UniqueModule = Unique<Module, &Os::FreeLibrary>;

}  // namespace veltrane::os
