// The contract tests' backend for the Windows test program: the real system,
// a real folder under the user's temporary directory and real windows of
// classes registered on demand.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "contract/contract_backend.h"
#include "platform/error.h"
#include "platform/win32/gdi_scope.h"
#include "platform/win32/os_win32.h"
#include "platform/win32/ui_win32.h"

namespace veltrane::contract {
namespace {

// Implements the contract tests' backend on real Win32 calls and tells the tests where their own
// program lies. The backend owns what it makes: windows are kept in a set and the temporary folder
// is created on first request, and the destructor removes both. Creation failures are thrown as
// Error, whereas the clean-up ignores failures. RemoveTree joins names straight onto its argument,
// so each folder path here ends in a backslash.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((dir + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // The search lists the folder itself and its parent too; following either would recurse
      // without end or delete outside the tree.
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(dir.c_str());
}

std::wstring MakeTempDir() {
  wchar_t base[MAX_PATH + 1];
  DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  // When the buffer is too small the call returns the size it needs, so a length above MAX_PATH
  // means that base holds no usable path.
  if (length == 0 || length > MAX_PATH) throw Error(L"No temporary folder");
  // Shared by all backends of the process, so each attempt gets a new number; the process id keeps
  // programs running at the same time apart.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring dir = std::wstring(base, length) + L"veltrane-contract-" +
                       std::to_wstring(::GetCurrentProcessId()) + L"-" +
                       std::to_wstring(++counter) + L"\\";
    if (::CreateDirectoryW(dir.c_str(), nullptr)) return dir;
    // Only a name already taken is worth another number; any other error would come back each
    // time.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw Error(L"Cannot create a temporary folder for the test");
}

class Win32ContractBackend final : public ContractBackend {
 public:
  ~Win32ContractBackend() override {
    // Destroying a parent also destroys its children, so a child's handle may be dead when its
    // turn comes; that call then merely fails.
    for (HWND window : windows_) ::DestroyWindow(window);
    if (!tempDir_.empty()) RemoveTree(tempDir_);
  }

  os::Os& Os() override { return os_; }
  ui::Backend& Ui() override { return ui_; }

  void RunFor(std::uint32_t ms) override {
    const ULONGLONG end = ::GetTickCount64() + ms;
    // The wait ends early whenever input arrives, so the time left is worked out anew on each
    // pass. With ms at 0 the loop is skipped and no message is dispatched.
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
      MSG msg{};
      // The queue must be emptied here, because the wait wakes only for input that arrived since
      // the queue was last looked at.
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
  }

  std::wstring TempDir() override {
    if (tempDir_.empty()) tempDir_ = MakeTempDir();
    return tempDir_;
  }

  os::Hwnd CreateTopLevelWindow(const std::wstring& className) override {
    // Shown, as the shell's windows are: a hidden window has no surface to
    // hold layered content.
    return Create(className, WS_POPUP | WS_VISIBLE, nullptr);
  }

  os::Hwnd CreateChildWindow(os::Hwnd parent, const std::wstring& className) override {
    return Create(className, WS_CHILD, win32::ToHwnd(parent));
  }

  void DestroyWindow(os::Hwnd hwnd) override {
    HWND window = win32::ToHwnd(hwnd);
    ::DestroyWindow(window);
    // Forgotten at once, since the system may give the same handle value to another window, which
    // the destructor would then destroy.
    windows_.erase(window);
  }

  void WriteFile(const std::wstring& path, const std::string& bytes) override {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw Error(L"Cannot create " + path);
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    // Checked after the handle is closed, so that the throw cannot leak it. A short write counts
    // as a failure even if the call succeeded.
    if (!ok || written != bytes.size()) throw Error(L"Cannot write " + path);
  }

  void MakeFolder(const std::wstring& path) override {
    // Creates one level only: an existing folder or a missing parent is an error.
    if (!::CreateDirectoryW(path.c_str(), nullptr)) throw Error(L"Cannot create " + path);
  }

  // What the screen shows at that point of the window: on Xvfb, without a
  // compositor, the pushed pixels as they are (the constant alpha does not
  // blend them).
  std::optional<std::uint32_t> LayeredPixel(os::Hwnd hwnd, int x, int y) override {
    // The point counts from the window's outer corner, so the window's screen position is added to
    // read from the screen's device context.
    RECT r{};
    if (!::GetWindowRect(win32::ToHwnd(hwnd), &r)) return std::nullopt;
    const win32::WindowDc screen;
    if (!screen.Get()) return std::nullopt;
    const COLORREF c = ::GetPixel(screen.Get(), r.left + x, r.top + y);
    if (c == CLR_INVALID) return std::nullopt;
    // COLORREF keeps red in its lowest byte, so the channels are swapped round: RGB(255, 0, 0),
    // stored as 0x000000FF, becomes 0xFFFF0000.
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }

 private:
  os::Hwnd Create(const std::wstring& className, DWORD style, HWND parent) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    // A class already registered by an earlier test is simply reused.
    ::RegisterClassExW(&windowClass);
    HWND window = ::CreateWindowExW(0, className.c_str(), L"", style, 0, 0, 64, 48, parent, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (!window) throw Error(L"Cannot create a test window of class " + className);
    windows_.insert(window);
    return reinterpret_cast<os::Hwnd>(window);
  }

  win32::Win32Os os_;
  win32::Win32Ui ui_;
  std::wstring tempDir_;
  std::set<HWND> windows_;
};

}  // namespace

std::unique_ptr<ContractBackend> MakeContractBackend() {
  return std::make_unique<Win32ContractBackend>();
}

std::filesystem::path TestProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A cut-off path returns the full buffer size, so only a smaller length is complete; otherwise
    // the buffer doubles, from 260 to 520 and so on. A failed call returns 0 and gives an empty
    // path.
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

}  // namespace veltrane::contract
