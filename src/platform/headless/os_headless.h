// The OS boundary over a simulated Desktop: each call is logged with the
// virtual time and answered the way Windows answers it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/headless/desktop.h"
#include "platform/os.h"

namespace veltrane::headless {

class HeadlessOs : public os::Os {
 public:
  explicit HeadlessOs(Desktop& desktop);
  // The process ends: the named mutexes it made go.
  ~HeadlessOs() override;
  Desktop& desktop() { return desktop_; }

  // Runs a worker's job as its thread would. The real program relies on a
  // job asking the system only to read files and decode pictures; any other
  // call while the job runs ends the process with the call's name.
  void RunWorkerJob(const std::function<void()>& job);

  os::Hwnd FindWindow(const std::wstring& className) override;
  os::Hwnd FindChildWindow(os::Hwnd parent, const std::wstring& className) override;
  std::int32_t GetWindowLong(os::Hwnd hwnd, int index) override;
  std::int32_t SetWindowLong(os::Hwnd hwnd, int index, std::int32_t value) override;
  bool UpdateLayeredWindow(os::Hwnd hwnd, int width, int height, const gfx::Bitmap32& source,
                           const os::Blend& blend, std::uint32_t flags) override;
  bool SetLayeredWindowAttributes(os::Hwnd hwnd, std::uint32_t colorKey, std::uint8_t alpha,
                                  std::uint32_t flags) override;
  bool RedrawWindow(os::Hwnd hwnd, std::uint32_t flags) override;
  bool PostMessage(os::Hwnd hwnd, std::uint32_t msg, std::uintptr_t wParam,
                   std::intptr_t lParam) override;
  std::uint32_t RegisterWindowMessage(const std::wstring& name) override;
  std::optional<std::intptr_t> SendCopyData(os::Hwnd hwnd, std::uintptr_t tag,
                                            const std::vector<std::uint8_t>& data,
                                            std::uint32_t timeoutMs) override;
  os::Point GetCursorPos() override;
  void SwitchToThisWindow(os::Hwnd hwnd, bool altTab) override;
  bool WatchWindowsCreated(os::Hwnd notify, std::uint32_t message) override;

  void KeybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags,
                  std::uintptr_t extraInfo) override;
  std::uint32_t MapVirtualKey(std::uint32_t code, std::uint32_t mapType) override;

  void Sleep(std::uint32_t ms) override;
  std::uint64_t TickCount() override;
  os::LocalTime GetLocalTime() override;

  void ShellExecuteW(os::Hwnd owner, const std::wstring& operation, const std::wstring& file,
                     int showCmd) override;
  void ShellExecuteA(os::Hwnd owner, const std::string& operation, const std::string& file,
                     int showCmd) override;
  void ShChangeNotify(std::int32_t eventId, std::uint32_t flags) override;
  bool ShellNotifyIcon(std::uint32_t message, const os::TrayIcon& icon) override;

  int GetSystemMetrics(int index) override;
  os::Version GetVersion() override;
  bool SetPriorityClass(std::uint32_t priorityClass) override;
  std::wstring GetWindowsDirectory() override;
  std::wstring GetModuleFileName() override;
  std::vector<std::wstring> GetArguments() override;

  bool CreateNamedMutex(const std::wstring& name) override;
  bool OpenProcessToken(std::uint32_t access, os::Handle* token) override;
  bool GetTokenInformation(os::Handle token, std::uint32_t infoClass,
                           std::uint32_t* value) override;
  bool CloseHandle(os::Handle handle) override;
  std::uint32_t GetLastError() override;
  std::wstring FormatSystemMessage(std::uint32_t code) override;

  bool FileExists(const std::wstring& path) override;
  bool FolderExists(const std::wstring& path) override;
  std::wstring GetFullPathName(const std::wstring& path) override;
  std::optional<std::vector<std::uint8_t>> ReadFile(const std::wstring& path,
                                                    std::uint64_t maxBytes, std::wstring* error,
                                                    std::uint64_t* tooLarge) override;
  std::optional<std::vector<std::wstring>> ListFiles(const std::wstring& folder) override;
  bool WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) override;
  bool MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) override;
  bool FlushFile(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  std::optional<std::uint64_t> GetDiskFreeSpace(const std::wstring& folder) override;
  std::wstring MultiByteToWideChar(std::uint32_t codePage,
                                   const std::vector<std::uint8_t>& bytes) override;
  std::vector<std::uint8_t> WideCharToMultiByte(std::uint32_t codePage,
                                                const std::wstring& text) override;
  int StrCmpLogical(const std::wstring& a, const std::wstring& b) override;

  gfx::Bitmap32 DecodePicture(gfx::PictureFormat format,
                              const std::vector<std::uint8_t>& bytes) override;
  // Its jobs wait in Desktop::work. Going, it finishes the job the thread
  // would be running (its oldest) and drops the others.
  std::unique_ptr<os::Worker> CreateWorker() override;

  std::wstring GetPrivateProfileString(const std::wstring& section, const std::wstring& key,
                                       const std::wstring& defaultValue, const std::wstring& path,
                                       std::uint32_t bufferChars) override;
  bool WritePrivateProfileString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& value, const std::wstring& path) override;
  void FlushPrivateProfile(const std::wstring& path) override;

  os::Module LoadLibrary(const std::wstring& path) override;
  std::optional<std::vector<std::uint8_t>> ReadResource(os::Module module, int id,
                                                        const std::wstring& type) override;
  bool FreeLibrary(os::Module module) override;

  std::int32_t RegOpenKeyEx(os::Hkey root, const std::wstring& subKey, std::uint32_t access,
                            os::Hkey* result) override;
  std::int32_t RegCreateKeyEx(os::Hkey root, const std::wstring& subKey, std::uint32_t access,
                              os::Hkey* result) override;
  std::int32_t RegQueryValueEx(os::Hkey key, const std::wstring& name, std::uint32_t bufferBytes,
                               os::RegValue* value) override;
  std::int32_t RegSetValueEx(os::Hkey key, const std::wstring& name, std::uint32_t type,
                             const std::vector<std::uint8_t>& data) override;
  std::int32_t RegDeleteValue(os::Hkey key, const std::wstring& name) override;
  std::int32_t RegDeleteKey(os::Hkey root, const std::wstring& subKey) override;
  std::int32_t RegQueryInfoKey(os::Hkey key, std::uint32_t* subKeys,
                               std::uint32_t* values) override;
  std::int32_t RegCloseKey(os::Hkey key) override;

 private:
  struct OpenKey {
    std::wstring path;  // upper-cased, normalised
    std::uint32_t access = 0;
  };
  struct LoadedModule {
    std::string hostPath;
    int refs = 0;
  };
  void Log(std::string text);
  // Stops the process when a worker job makes a call it may not.
  void CheckWorkerCall(const std::string& call) const;
  bool Fail(std::int32_t error);  // sets the last error, returns false
  std::int32_t OpenOrCreate(const char* function, os::Hkey root, const std::wstring& subKey,
                            std::uint32_t access, bool create, os::Hkey* result);
  const OpenKey* KeyFor(os::Hkey key) const;
  // The path of the key `subKey` names below `root`, as the registry resolves
  // it into *path; an error code when `root` or `subKey` cannot name one.
  std::int32_t KeyPath(os::Hkey root, const std::wstring& subKey, std::wstring* path) const;

  Desktop& desktop_;
  std::map<os::Hkey, OpenKey> keys_;
  os::Hkey nextKey_ = 0x200;
  std::map<os::Module, LoadedModule> modules_;
  os::Module nextModule_ = 0x10000000;
  std::map<os::Handle, bool> tokens_;
  os::Handle nextToken_ = 0x400;
  bool inWorkerJob_ = false;
  bool inWorkerCall_ = false;  // a job's ReadFile or DecodePicture is under way
};

}  // namespace veltrane::headless
