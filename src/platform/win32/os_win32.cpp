#include "platform/win32/os_win32.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>

#include "platform/scope_exit.h"
#include "platform/win32/decode_win32.h"
#include "platform/win32/dib.h"

namespace veltrane::win32 {
namespace {

// Works for the various pointer-like handle types (HWND, HMODULE, HKEY, HANDLE). A null handle
// becomes 0, so callers can test the number for failure.
template <class H>
os::Handle FromHandle(H handle) {
  return reinterpret_cast<os::Handle>(handle);
}

HANDLE ToHandle(os::Handle handle) { return reinterpret_cast<HANDLE>(handle); }
HMODULE ToModule(os::Module module) { return reinterpret_cast<HMODULE>(module); }

// The program's main icon is the first icon group among its resources, the
// one Explorer shows for the file.
BOOL CALLBACK TakeFirstIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<HICON*>(found) = ::LoadIconW(::GetModuleHandleW(nullptr), name);
  // FALSE ends the enumeration after the first group. With TRUE, each later group would overwrite
  // the icon already found.
  return FALSE;
}

// The icon comes from LoadIconW, which returns a shared icon, so nobody may destroy it.
HICON MainIcon() {
  // Stays null when the program has no icon group, because the callback then never runs. Its
  // address travels through the enumeration as the LONG_PTR argument.
  HICON icon = nullptr;
  ::EnumResourceNamesW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
                       TakeFirstIconGroup, reinterpret_cast<LONG_PTR>(&icon));
  return icon;
}

}  // namespace

HWND ToHwnd(os::Hwnd hwnd) { return reinterpret_cast<HWND>(hwnd); }

// Keys opened at run time pass unchanged; only the predefined roots need the sign extension.
HKEY ToHkey(os::Hkey key) {
  const auto wide = static_cast<std::uint64_t>(key);
  // Matches 0x80000000 to 0x8000000F with the upper half empty. For example 0x80000001 becomes a
  // negative LONG and then 0xFFFFFFFF80000001 on a 64-bit system. A value that already has its
  // upper half filled skips this branch and is used as it is.
  if ((wide >> 32) == 0 && (wide & 0xFFFFFFF0u) == 0x80000000u)
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(wide)));
  return reinterpret_cast<HKEY>(key);
}

// --- windows ---------------------------------------------------------------

os::Hwnd Win32Os::FindWindow(const std::wstring& className) {
  // The null title matches any title, so the class name alone decides. The result is 0 when no
  // top-level window has that class.
  return FromHandle(::FindWindowW(className.c_str(), nullptr));
}

// Looks at direct children only, from the first in Z order, and does not descend into
// grandchildren.
os::Hwnd Win32Os::FindChildWindow(os::Hwnd parent, const std::wstring& className) {
  return FromHandle(::FindWindowExW(ToHwnd(parent), nullptr, className.c_str(), nullptr));
}

std::int32_t Win32Os::GetWindowLong(os::Hwnd hwnd, int index) {
  return ::GetWindowLongW(ToHwnd(hwnd), index);
}

// Returns the previous value, as Windows does. A 0 can therefore mean either failure or a previous
// value of 0.
std::int32_t Win32Os::SetWindowLong(os::Hwnd hwnd, int index, std::int32_t value) {
  return ::SetWindowLongW(ToHwnd(hwnd), index, value);
}

bool Win32Os::UpdateLayeredWindow(os::Hwnd hwnd, int width, int height, const gfx::Bitmap32& source,
                                  const os::Blend& blend, std::uint32_t flags) {
  // Pushes come from the GUI thread, one screen's size after another: the
  // section of the last one takes the next, so a push, and the try after a
  // refused one, faults in no fresh memory.
  static std::unique_ptr<DibSection> kept;
  if (!kept || kept->Width() != source.Width() || kept->Height() != source.Height()) {
    kept.reset();
    kept = std::make_unique<DibSection>(source.Width(), source.Height());
  }
  if (kept->Bits())
    std::memcpy(
        kept->Bits(), source.Data(),
        static_cast<std::size_t>(source.Width()) * static_cast<std::size_t>(source.Height()) * 4);
  SIZE size{width, height};
  POINT origin{0, 0};
  BLENDFUNCTION function{blend.blendOp, blend.blendFlags, blend.sourceConstantAlpha,
                         blend.alphaFormat};
  return ::UpdateLayeredWindow(ToHwnd(hwnd), nullptr, nullptr, &size, kept->Dc(), &origin, 0,
                               &function, flags);
}

bool Win32Os::SetLayeredWindowAttributes(os::Hwnd hwnd, std::uint32_t colorKey, std::uint8_t alpha,
                                         std::uint32_t flags) {
  return ::SetLayeredWindowAttributes(ToHwnd(hwnd), colorKey, alpha, flags);
}

bool Win32Os::RedrawWindow(os::Hwnd hwnd, std::uint32_t flags) {
  // With neither rectangle nor region given, the whole client area is affected.
  return ::RedrawWindow(ToHwnd(hwnd), nullptr, nullptr, flags);
}

// True means the message was queued, not that the window has handled it.
bool Win32Os::PostMessage(os::Hwnd hwnd, std::uint32_t msg, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  return ::PostMessageW(ToHwnd(hwnd), msg, wParam, lParam);
}

// The same name gives the same number in every process of the session, which lets separate
// programs agree on a message. 0 means failure.
std::uint32_t Win32Os::RegisterWindowMessage(const std::wstring& name) {
  return ::RegisterWindowMessageW(name.c_str());
}

std::optional<std::intptr_t> Win32Os::SendCopyData(os::Hwnd hwnd, std::uintptr_t tag,
                                                   const std::vector<std::uint8_t>& data,
                                                   std::uint32_t timeoutMs) {
  // The receiver may have to show a message; it may come to the front, as
  // this process, started by the user, could.
  ::AllowSetForegroundWindow(ASFW_ANY);
  COPYDATASTRUCT record{static_cast<ULONG_PTR>(tag), static_cast<DWORD>(data.size()),
                        const_cast<std::uint8_t*>(data.data())};
  DWORD_PTR answer = 0;
  const LRESULT sent =
      ::SendMessageTimeoutW(ToHwnd(hwnd), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record),
                            SMTO_ABORTIFHUNG, timeoutMs, &answer);
  if (sent == 0) return std::nullopt;
  return static_cast<std::intptr_t>(answer);
}

os::Point Win32Os::GetCursorPos() {
  // Zeroed first, so a failed call yields (0, 0) rather than garbage.
  POINT point{};
  ::GetCursorPos(&point);
  return {point.x, point.y};
}

void Win32Os::SwitchToThisWindow(os::Hwnd hwnd, bool altTab) {
  ::SwitchToThisWindow(ToHwnd(hwnd), altTab);
}

namespace {
// Where the creation hook's calls go: the system's callback carries no data
// of ours, and one window of the process asks for them.
HWND creationNotify = nullptr;
UINT creationMessage = 0;

void CALLBACK WindowCreated(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                            DWORD) {
  // The same event also announces objects inside windows (a caret, a
  // scroll bar); only a window itself is one.
  if (object != OBJID_WINDOW || child != CHILDID_SELF || hwnd == nullptr) return;
  ::PostMessageW(creationNotify, creationMessage, reinterpret_cast<WPARAM>(hwnd), 0);
}
}  // namespace

bool Win32Os::WatchWindowsCreated(os::Hwnd notify, std::uint32_t message) {
  creationNotify = ToHwnd(notify);
  creationMessage = message;
  return ::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, WindowCreated, 0, 0,
                           WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS) != nullptr;
}

// --- keyboard --------------------------------------------------------------

void Win32Os::KeybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags,
                         std::uintptr_t extraInfo) {
  ::keybd_event(vk, scan, flags, extraInfo);
}

std::uint32_t Win32Os::MapVirtualKey(std::uint32_t code, std::uint32_t mapType) {
  return ::MapVirtualKeyW(code, mapType);
}

// --- time ------------------------------------------------------------------

void Win32Os::Sleep(std::uint32_t ms) { ::Sleep(ms); }

// Milliseconds since the system started. The 64-bit counter avoids the wrap to 0 that the 32-bit
// one makes after about 49.7 days.
std::uint64_t Win32Os::TickCount() { return ::GetTickCount64(); }

os::LocalTime Win32Os::GetLocalTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond};
}

// --- shell -----------------------------------------------------------------

// An empty operation stands for Win32's NULL: the file's default verb.
void Win32Os::ShellExecuteW(os::Hwnd owner, const std::wstring& operation, const std::wstring& file,
                            int showCmd) {
  ::ShellExecuteW(ToHwnd(owner), operation.empty() ? nullptr : operation.c_str(), file.c_str(),
                  nullptr, nullptr, showCmd);
}

// The byte-string twin of ShellExecuteW: Windows reads both strings in the ANSI code page. An
// empty operation means the default verb here too.
void Win32Os::ShellExecuteA(os::Hwnd owner, const std::string& operation, const std::string& file,
                            int showCmd) {
  ::ShellExecuteA(ToHwnd(owner), operation.empty() ? nullptr : operation.c_str(), file.c_str(),
                  nullptr, nullptr, showCmd);
}

void Win32Os::ShChangeNotify(std::int32_t eventId, std::uint32_t flags) {
  ::SHChangeNotify(eventId, flags, nullptr, nullptr);
}

NOTIFYICONDATAW NotifyIconRecord(const os::TrayIcon& icon, HICON mainIcon) {
  NOTIFYICONDATAW data{};
  data.cbSize = icon.cbSize;
  data.hWnd = ToHwnd(icon.hwnd);
  data.uID = icon.uID;
  data.uFlags = icon.uFlags;
  data.uCallbackMessage = icon.uCallbackMessage;
  data.hIcon = icon.hasIcon ? mainIcon : nullptr;
  const std::size_t tipChars = std::min(icon.tip.size(), std::size(data.szTip) - 1);
  std::wmemcpy(data.szTip, icon.tip.c_str(), tipChars);
  if (icon.uFlags & NIF_INFO) {
    std::wmemcpy(data.szInfo, icon.info.c_str(),
                 std::min(icon.info.size(), std::size(data.szInfo) - 1));
    std::wmemcpy(data.szInfoTitle, icon.infoTitle.c_str(),
                 std::min(icon.infoTitle.size(), std::size(data.szInfoTitle) - 1));
    data.dwInfoFlags = NIIF_INFO;
  }
  return data;
}

bool Win32Os::ShellNotifyIcon(std::uint32_t message, const os::TrayIcon& icon) {
  NOTIFYICONDATAW data = NotifyIconRecord(icon, MainIcon());
  return ::Shell_NotifyIconW(message, &data);
}

// --- system ----------------------------------------------------------------

int Win32Os::GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

os::Version Win32Os::GetVersion() {
  OSVERSIONINFOW info{};
  // GetVersionExW checks this size and fails without it; the zeroed structure would then give
  // version 0.0.
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The program wants the version the system chooses to report to it, which
  // is exactly what this deprecated call gives.
  ::GetVersionExW(&info);
#pragma GCC diagnostic pop
  return {info.dwMajorVersion, info.dwMinorVersion};
}

bool Win32Os::SetPriorityClass(std::uint32_t priorityClass) {
  return ::SetPriorityClass(::GetCurrentProcess(), priorityClass);
}

std::wstring Win32Os::GetWindowsDirectory() {
  wchar_t buffer[MAX_PATH];
  UINT length = ::GetWindowsDirectoryW(buffer, MAX_PATH);
  // On success the length excludes the terminator, so it is below MAX_PATH. A larger value is the
  // size that would have been needed, and the buffer then holds nothing usable.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(buffer, length);
}

std::wstring Win32Os::GetModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A null module means the running program's own file. When the buffer is too small, the call
    // fills it and returns its full size, so only a length below the size proves the path is
    // complete.
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // Sizes go 260, 520, 1040 and so on until the path fits.
    path.resize(path.size() * 2);  // truncated: long-path names go past MAX_PATH
  }
}

std::vector<std::wstring> Win32Os::GetArguments() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  if (!argv) return arguments;
  // Starts at 1 because the first entry is the program's name. The strings are copied before the
  // free below, which releases the array and its texts as one block.
  for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
  ::LocalFree(argv);
  return arguments;
}

// --- one copy at a time -----------------------------------------------------

bool Win32Os::CreateNamedMutex(const std::wstring& name) {
  // The handle stays open for the process's life: the system closes it, and
  // frees the name, when the process ends however it ends.
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  // Must be read straight after CreateMutexW: opening an existing mutex also succeeds, and only
  // this code tells it from a new one.
  const DWORD error = ::GetLastError();
  if (mutex != nullptr && error == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    ::SetLastError(error);
    // Our extra handle was closed so it can't keep the name alive after its owner ends, and the
    // code was put back in case CloseHandle changed it.
    return false;
  }
  // Made by another user with no access for us: taken all the same.
  return !(mutex == nullptr && error == ERROR_ACCESS_DENIED);
}

// --- process token ---------------------------------------------------------

bool Win32Os::OpenProcessToken(std::uint32_t access, os::Handle* token) {
  HANDLE handle = nullptr;
  BOOL ok = ::OpenProcessToken(::GetCurrentProcess(), access, &handle);
  // On success the caller owns the token and must pass it to CloseHandle. On failure *token keeps
  // its old value.
  if (ok) *token = FromHandle(handle);
  return ok;
}

// Fits only information classes whose answer is a single 32-bit value, since the buffer is one
// DWORD. *value is changed on success alone.
bool Win32Os::GetTokenInformation(os::Handle token, std::uint32_t infoClass, std::uint32_t* value) {
  DWORD buffer = *value;
  DWORD returned = 0;
  BOOL ok = ::GetTokenInformation(ToHandle(token), static_cast<TOKEN_INFORMATION_CLASS>(infoClass),
                                  &buffer, sizeof buffer, &returned);
  if (ok) *value = buffer;
  return ok;
}

bool Win32Os::CloseHandle(os::Handle handle) { return ::CloseHandle(ToHandle(handle)); }

std::uint32_t Win32Os::GetLastError() { return ::GetLastError(); }

std::wstring Win32Os::FormatSystemMessage(std::uint32_t code) { return SystemMessageText(code); }

std::wstring SystemMessageText(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER Windows allocates the text itself and expects the address of our pointer
  // in place of a buffer, hence the cast; LocalFree releases it. IGNORE_INSERTS leaves
  // placeholders such as %1 alone, as there are no arguments to fill them.
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer),
      0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  return text;
}

// --- files -----------------------------------------------------------------

bool Win32Os::FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  // The invalid value has all bits set, the directory bit included, so it is tested separately
  // here and in FolderExists.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Os::FolderExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Win32Os::GetFullPathName(const std::wstring& path) {
  // The first call only measures and counts the terminator; the second returns the length without
  // it. A path of 10 characters gives needed = 11, then length = 10.
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // The current directory may change between the two calls and make the result longer than
  // measured. As with other failures, the path then comes back as it was given.
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

// An empty file gives an empty vector, while nullopt means failure. Both error and tooLarge may be
// null.
std::optional<std::vector<std::uint8_t>> Win32Os::ReadFile(const std::wstring& path,
                                                           std::uint64_t maxBytes,
                                                           std::wstring* error,
                                                           std::uint64_t* tooLarge) {
  auto fail = [&](DWORD code) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = FormatSystemMessage(code);
    ::SetLastError(code);  // the caller may still ask for the code itself
    return std::nullopt;
  };
  // Others may read the file while we do, but not change it under us.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(::GetLastError());
  const ScopeExit close([file] { ::CloseHandle(file); });

  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) return fail(::GetLastError());
  // Checked before allocating, so an oversized file costs no memory. This exit sets *tooLarge and
  // leaves *error alone, which is how a caller tells it from a system error.
  if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    if (tooLarge) *tooLarge = static_cast<std::uint64_t>(size.QuadPart);
    return std::nullopt;
  }

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                    nullptr))
      return fail(::GetLastError());
    if (got == 0) break;  // the file shrank while we read it
    // A read may deliver less than asked for, so the next one continues after the bytes already
    // received.
    done += got;
  }
  // Drops the zeros left at the end if the file turned out shorter than its measured size.
  bytes.resize(done);
  return bytes;
}

// Returns bare names without the folder, in the order the file system gives them. Subfolders are
// left out and not searched; nullopt means the folder couldn't be listed.
std::optional<std::vector<std::wstring>> Win32Os::ListFiles(const std::wstring& folder) {
  std::wstring pattern = folder;
  // Both "C:\a" and "C:\a\" become "C:\a\*". An empty folder becomes "*", the current directory.
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    // A folder with nothing in it at all (a drive's root) is still a folder.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::wstring>{};
    return std::nullopt;
  }
  std::vector<std::wstring> names;
  // FindFirstFileExW has already delivered the first entry, so it is examined before asking for
  // the next. The entries "." and ".." drop out as directories.
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// CREATE_ALWAYS empties an existing file at once, so a write that fails midway leaves neither the
// old content nor all of the new.
bool Win32Os::WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD wrote = 0;
    // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB: 2.5 GiB
    // takes 1, 1 and 0.5.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    ok = ::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote != 0;
    done += wrote;
  }
  // Saved before CloseHandle, which could replace it, and restored after, so the caller sees why
  // the write failed.
  const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  // CloseHandle stands first so that it runs even when ok is already false. A failed close also
  // makes the result false.
  ok = ::CloseHandle(file) && ok;
  if (error != ERROR_SUCCESS) ::SetLastError(error);
  return ok;
}

bool Win32Os::MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) {
  return ::MoveFileExW(from.c_str(), to.c_str(), flags);
}

bool Win32Os::FlushFile(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = ::FlushFileBuffers(file);
  const DWORD error = flushed ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(file);
  if (!flushed) ::SetLastError(error);
  return flushed;
}

bool Win32Os::DeleteFile(const std::wstring& path) { return ::DeleteFileW(path.c_str()); }

std::optional<std::uint64_t> Win32Os::GetDiskFreeSpace(const std::wstring& folder) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::wstring Win32Os::MultiByteToWideChar(std::uint32_t codePage,
                                          const std::vector<std::uint8_t>& bytes) {
  // The API treats a length of 0 as an error, so empty input is answered here; WideCharToMultiByte
  // does the same.
  if (bytes.empty()) return {};
  const auto* source = reinterpret_cast<const char*>(bytes.data());
  const int n = static_cast<int>(bytes.size());
  // The first call measures, the second converts. Because n is passed explicitly, the result
  // counts no terminator and embedded nulls are kept.
  const int length = ::MultiByteToWideChar(codePage, 0, source, n, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) ::MultiByteToWideChar(codePage, 0, source, n, text.data(), length);
  return text;
}

std::vector<std::uint8_t> Win32Os::WideCharToMultiByte(std::uint32_t codePage,
                                                       const std::wstring& text) {
  if (text.empty()) return {};
  const int n = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(codePage, 0, text.c_str(), n, nullptr, 0, nullptr, nullptr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(length, 0)));
  if (length > 0)
    ::WideCharToMultiByte(codePage, 0, text.c_str(), n, reinterpret_cast<char*>(bytes.data()),
                          length, nullptr, nullptr);
  return bytes;
}

// Digits compare by their numeric value, so "file2" sorts before "file10". The result is negative,
// zero or positive.
int Win32Os::StrCmpLogical(const std::wstring& a, const std::wstring& b) {
  return ::StrCmpLogicalW(a.c_str(), b.c_str());
}

gfx::Bitmap32 Win32Os::DecodePicture(gfx::PictureFormat format,
                                     const std::vector<std::uint8_t>& bytes) {
  return win32::DecodePicture(format, bytes);
}

// --- private-profile INI ---------------------------------------------------

std::wstring Win32Os::GetPrivateProfileString(const std::wstring& section, const std::wstring& key,
                                              const std::wstring& defaultValue,
                                              const std::wstring& path, std::uint32_t bufferChars) {
  // One spare character so a zero-sized request still has somewhere to point.
  std::vector<wchar_t> buffer(std::size_t{bufferChars} + 1, L'\0');
  // A value that doesn't fit is cut to bufferChars - 1 characters: with bufferChars = 4, "hello"
  // gives "hel" and length 3.
  DWORD length = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(),
                                            buffer.data(), bufferChars, path.c_str());
  return std::wstring(buffer.data(), length);
}

bool Win32Os::WritePrivateProfileString(const std::wstring& section, const std::wstring& key,
                                        const std::wstring& value, const std::wstring& path) {
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}

void Win32Os::FlushPrivateProfile(const std::wstring& path) {
  // Documented to answer FALSE even when it flushed.
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
}

// --- libraries and resources -----------------------------------------------

os::Module Win32Os::LoadLibrary(const std::wstring& path) {
  return FromHandle(::LoadLibraryW(path.c_str()));
}

// Returns a copy, so the bytes stay valid after FreeLibrary unloads the module. The resource
// itself needs no release, as its memory belongs to the module.
std::optional<std::vector<std::uint8_t>> Win32Os::ReadResource(os::Module module, int id,
                                                               const std::wstring& type) {
  HMODULE handle = ToModule(module);
  HRSRC resource = ::FindResourceW(handle, MAKEINTRESOURCEW(id), type.c_str());
  if (!resource) return std::nullopt;
  HGLOBAL loaded = ::LoadResource(handle, resource);
  if (!loaded) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(loaded));
  DWORD size = ::SizeofResource(handle, resource);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

bool Win32Os::FreeLibrary(os::Module module) { return ::FreeLibrary(ToModule(module)); }

// --- registry --------------------------------------------------------------

std::int32_t Win32Os::RegOpenKeyEx(os::Hkey root, const std::wstring& subKey, std::uint32_t access,
                                   os::Hkey* result) {
  HKEY key = nullptr;
  LONG status = ::RegOpenKeyExW(ToHkey(root), subKey.c_str(), 0, access, &key);
  // Registry calls return their error directly, and 0 is success. *result is written only then,
  // and the key must later go to RegCloseKey.
  if (status == ERROR_SUCCESS) *result = FromHandle(key);
  return status;
}

std::int32_t Win32Os::RegCreateKeyEx(os::Hkey root, const std::wstring& subKey,
                                     std::uint32_t access, os::Hkey* result) {
  HKEY key = nullptr;
  // Opens the key if it already exists and creates it otherwise; the null last argument means the
  // caller isn't told which happened.
  LONG status = ::RegCreateKeyExW(ToHkey(root), subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  access, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) *result = FromHandle(key);
  return status;
}

std::int32_t Win32Os::RegQueryValueEx(os::Hkey key, const std::wstring& name,
                                      std::uint32_t bufferBytes, os::RegValue* value) {
  // A real buffer even for zero bytes: a NULL data pointer would ask for the
  // size instead of reading.
  std::vector<std::uint8_t> buffer(std::size_t{bufferBytes} + 1);
  DWORD type = REG_NONE;
  // Holds the size offered on input and the value's size on output. The spare byte isn't counted,
  // so Windows sees exactly the caller's limit.
  DWORD size = bufferBytes;
  LONG status = ::RegQueryValueExW(ToHkey(key), name.c_str(), nullptr, &type, buffer.data(), &size);
  if (status == ERROR_SUCCESS) {
    value->type = type;
    // Raw bytes, including a string's terminator if one was stored. A value larger than
    // bufferBytes gives ERROR_MORE_DATA and leaves *value untouched.
    value->data.assign(buffer.begin(), buffer.begin() + std::min<DWORD>(size, bufferBytes));
  }
  return status;
}

// The data is stored byte for byte, so for string types the caller must include the two-byte
// terminator.
std::int32_t Win32Os::RegSetValueEx(os::Hkey key, const std::wstring& name, std::uint32_t type,
                                    const std::vector<std::uint8_t>& data) {
  return ::RegSetValueExW(ToHkey(key), name.c_str(), 0, type, data.data(),
                          static_cast<DWORD>(data.size()));
}

std::int32_t Win32Os::RegDeleteValue(os::Hkey key, const std::wstring& name) {
  return ::RegDeleteValueW(ToHkey(key), name.c_str());
}

// Windows refuses to delete a key that still has subkeys, so those must go first.
std::int32_t Win32Os::RegDeleteKey(os::Hkey root, const std::wstring& subKey) {
  return ::RegDeleteKeyW(ToHkey(root), subKey.c_str());
}

std::int32_t Win32Os::RegQueryInfoKey(os::Hkey key, std::uint32_t* subKeys, std::uint32_t* values) {
  DWORD keys = 0, count = 0;
  const LSTATUS rc = ::RegQueryInfoKeyW(ToHkey(key), nullptr, nullptr, nullptr, &keys, nullptr,
                                        nullptr, &count, nullptr, nullptr, nullptr, nullptr);
  // Both counts are written together or not at all. They cover direct subkeys and values, not
  // deeper levels.
  if (rc == ERROR_SUCCESS) *subKeys = keys, *values = count;
  return rc;
}

std::int32_t Win32Os::RegCloseKey(os::Hkey key) { return ::RegCloseKey(ToHkey(key)); }

}  // namespace veltrane::win32
