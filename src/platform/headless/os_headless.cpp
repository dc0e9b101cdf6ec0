#include "platform/headless/os_headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/headless/ini.h"
#include "platform/headless/picture_decode.h"
#include "platform/headless/text.h"
#include "platform/manifest.h"
#include "platform/scope_exit.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

constexpr std::int32_t kErrorBadPathname = 161;

std::string Q(const std::wstring& text) { return "\"" + ToUtf8(text) + "\""; }
std::string Q(const std::string& text) { return "\"" + text + "\""; }
std::string N(std::int64_t v) { return std::to_string(v); }
std::string U(std::uint64_t v) { return std::to_string(v); }

const char* FormatName(gfx::PictureFormat f) {
  switch (f) {
    case gfx::PictureFormat::Bmp:
      return "Bmp";
    case gfx::PictureFormat::Jpeg:
      return "Jpeg";
    case gfx::PictureFormat::Gif:
      return "Gif";
    case gfx::PictureFormat::Png:
      return "Png";
    case gfx::PictureFormat::Tiff:
      return "Tiff";
    case gfx::PictureFormat::Icon:
      return "Icon";
    case gfx::PictureFormat::Emf:
      return "Emf";
    case gfx::PictureFormat::Wmf:
      return "Wmf";
  }
  return "?";
}

std::optional<std::vector<std::uint8_t>> ReadHostFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

}  // namespace

HeadlessOs::HeadlessOs(Desktop& desktop) : desktop_(desktop) {}

void HeadlessOs::Log(std::string text) {
  CheckWorkerCall(text);
  desktop_.LogCall(std::move(text));
}

void HeadlessOs::CheckWorkerCall(const std::string& call) const {
  if (!inWorkerJob_ || inWorkerCall_) return;
  std::fprintf(stderr,
               "HeadlessOs: %s called from a worker job; a job may only read files (and ask "
               "whether a path is a folder) and decode pictures\n",
               call.c_str());
  std::fflush(stderr);
  std::abort();
}

void HeadlessOs::RunWorkerJob(const std::function<void()>& job) {
  inWorkerJob_ = true;
  const ScopeExit ended([this] { inWorkerJob_ = false; });
  job();
}

bool HeadlessOs::Fail(std::int32_t error) {
  desktop_.lastError = static_cast<std::uint32_t>(error);
  return false;
}

// --- windows -------------------------------------------------------------------

os::Hwnd HeadlessOs::FindWindow(const std::wstring& className) {
  Log("FindWindowW(" + Q(className) + ")");
  if (auto e = desktop_.TakeFailure("FindWindowW")) return Fail(*e), 0;
  return desktop_.FindTopLevel(className);
}

os::Hwnd HeadlessOs::FindChildWindow(os::Hwnd parent, const std::wstring& className) {
  Log("FindWindowExW(" + U(parent) + ", 0, " + Q(className) + ")");
  if (auto e = desktop_.TakeFailure("FindWindowExW")) return Fail(*e), 0;
  if (parent != 0 && !desktop_.Find(parent)) return Fail(kErrorInvalidWindowHandle), 0;
  return desktop_.FindChild(parent, className);
}

std::int32_t HeadlessOs::GetWindowLong(os::Hwnd hwnd, int index) {
  Log("GetWindowLongW(" + U(hwnd) + ", " + N(index) + ")");
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle), 0;
  if (index == kGwlExStyle) return w->exStyle;
  if (index == sim::kGwlStyle) return w->style;
  return Fail(sim::kErrorInvalidIndex), 0;
}

std::int32_t HeadlessOs::SetWindowLong(os::Hwnd hwnd, int index, std::int32_t value) {
  Log("SetWindowLongW(" + U(hwnd) + ", " + N(index) + ", " + N(value) + ")");
  if (auto e = desktop_.TakeFailure("SetWindowLongW")) return Fail(*e), 0;
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle), 0;
  std::int32_t* slot = index == kGwlExStyle      ? &w->exStyle
                       : index == sim::kGwlStyle ? &w->style
                                                 : nullptr;
  if (!slot) return Fail(sim::kErrorInvalidIndex), 0;
  const std::int32_t previous = *slot;
  *slot = value;
  const auto layered = static_cast<std::int32_t>(kWsExLayered);
  // Leaving the layered state drops what the system kept for it: the
  // attributes and the pushed content.
  if (index == kGwlExStyle && (previous & layered) && !(value & layered)) {
    w->hasLayeredAttributes = false;
    w->colorKey = 0;
    w->alpha = 0;
    w->layeredFlags = 0;
    w->hasPushedContent = false;
    w->pushedWidth = w->pushedHeight = 0;
    w->pushedSourceWidth = w->pushedSourceHeight = 0;
    w->pushedBlend = {};
    w->pushedFlags = 0;
    w->pushedContent.Clear();
  }
  return previous;
}

bool HeadlessOs::UpdateLayeredWindow(os::Hwnd hwnd, int width, int height,
                                     const gfx::Bitmap32& source, const os::Blend& blend,
                                     std::uint32_t flags) {
  Log("UpdateLayeredWindow(" + U(hwnd) + ", " + N(width) + ", " + N(height) + ", " +
      N(blend.blendOp) + ", " + N(blend.blendFlags) + ", " + N(blend.sourceConstantAlpha) + ", " +
      N(blend.alphaFormat) + ", " + U(flags) + ")");
  if (auto e = desktop_.TakeFailure("UpdateLayeredWindow")) return Fail(*e);
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle);
  // Windows refuses a window that is not layered, or whose layering was set
  // up by SetLayeredWindowAttributes, and a size the source cannot cover.
  if (!(w->exStyle & static_cast<std::int32_t>(kWsExLayered)) || w->hasLayeredAttributes)
    return Fail(sim::kErrorInvalidParameter);
  if (width <= 0 || height <= 0 || width > source.Width() || height > source.Height())
    return Fail(sim::kErrorInvalidParameter);
  gfx::Bitmap32 copy(width, height);
  for (int y = 0; y < height; ++y) std::copy(source.Row(y), source.Row(y) + width, copy.Row(y));
  w->hasPushedContent = true;
  w->pushedWidth = width;
  w->pushedHeight = height;
  w->pushedSourceWidth = source.Width();
  w->pushedSourceHeight = source.Height();
  w->pushedBlend = blend;
  w->pushedFlags = flags;
  w->pushedContent = std::move(copy);
  return true;
}

bool HeadlessOs::SetLayeredWindowAttributes(os::Hwnd hwnd, std::uint32_t colorKey,
                                            std::uint8_t alpha, std::uint32_t flags) {
  Log("SetLayeredWindowAttributes(" + U(hwnd) + ", " + U(colorKey) + ", " + N(alpha) + ", " +
      U(flags) + ")");
  if (auto e = desktop_.TakeFailure("SetLayeredWindowAttributes")) return Fail(*e);
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle);
  if (!(w->exStyle & static_cast<std::int32_t>(kWsExLayered)))
    return Fail(sim::kErrorInvalidParameter);
  w->hasLayeredAttributes = true;
  w->colorKey = colorKey;
  w->alpha = alpha;
  w->layeredFlags = flags;
  return true;
}

bool HeadlessOs::RedrawWindow(os::Hwnd hwnd, std::uint32_t flags) {
  Log("RedrawWindow(" + U(hwnd) + ", " + U(flags) + ")");
  if (auto e = desktop_.TakeFailure("RedrawWindow")) return Fail(*e);
  Window* w = desktop_.Find(hwnd);
  if (!w) return Fail(kErrorInvalidWindowHandle);
  ++w->redrawCount;
  w->lastRedrawFlags = flags;
  return true;
}

bool HeadlessOs::PostMessage(os::Hwnd hwnd, std::uint32_t msg, std::uintptr_t wParam,
                             std::intptr_t lParam) {
  Log("PostMessageW(" + U(hwnd) + ", " + U(msg) + ", " + U(wParam) + ", " + N(lParam) + ")");
  if (auto e = desktop_.TakeFailure("PostMessageW")) return Fail(*e);
  if (hwnd != 0) {
    const Window* w = desktop_.Find(hwnd);
    if (!w) return Fail(kErrorInvalidWindowHandle);
    // Other processes' windows take the message; nothing here acts on it.
    if (!w->ownedByProgram) return true;
  }
  desktop_.posted.push_back(PostedMessage{hwnd, msg, wParam, lParam});
  return true;
}

std::uint32_t HeadlessOs::RegisterWindowMessage(const std::wstring& name) {
  Log("RegisterWindowMessageW(" + Q(name) + ")");
  if (auto e = desktop_.TakeFailure("RegisterWindowMessageW")) return Fail(*e), 0;
  const std::wstring key = FoldCase(name);
  auto it = messages_.find(key);
  if (it != messages_.end()) return it->second;
  const auto number = static_cast<std::uint32_t>(0xC000 + messages_.size());
  messages_[key] = number;
  return number;
}

bool HeadlessOs::SendCopyData(os::Hwnd hwnd, std::uintptr_t tag,
                              const std::vector<std::uint8_t>& data, std::uint32_t timeoutMs) {
  Log("SendMessageTimeoutW(" + U(hwnd) + ", " + U(kWmCopyData) + ", " + U(tag) + ", " +
      U(data.size()) + ", " + U(timeoutMs) + ")");
  if (auto e = desktop_.TakeFailure("SendMessageTimeoutW")) return Fail(*e);
  if (!desktop_.Find(hwnd)) return Fail(kErrorInvalidWindowHandle);
  auto receiver = desktop_.copyDataReceivers.find(hwnd);
  if (receiver == desktop_.copyDataReceivers.end()) return false;
  // A copy: the receiver's handling must not see the sender's buffer change.
  const Desktop::CopyDataReceiver answer = receiver->second;
  return answer(tag, std::span<const std::uint8_t>(data));
}

os::Point HeadlessOs::GetCursorPos() {
  Log("GetCursorPos()");
  return desktop_.cursorPos;
}

void HeadlessOs::SwitchToThisWindow(os::Hwnd hwnd, bool altTab) {
  Log("SwitchToThisWindow(" + U(hwnd) + ", " + N(altTab ? 1 : 0) + ")");
}

// --- keyboard ------------------------------------------------------------------

void HeadlessOs::KeybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags,
                            std::uintptr_t extraInfo) {
  Log("keybd_event(" + N(vk) + ", " + N(scan) + ", " + U(flags) + ", " + U(extraInfo) + ")");
  desktop_.InjectKey(vk, scan, flags);
}

std::uint32_t HeadlessOs::MapVirtualKey(std::uint32_t code, std::uint32_t mapType) {
  Log("MapVirtualKeyW(" + U(code) + ", " + U(mapType) + ")");
  return mapType == kMapVkToVsc ? Desktop::ScanCodeOf(code) : 0;
}

// --- time ----------------------------------------------------------------------

void HeadlessOs::Sleep(std::uint32_t ms) {
  Log("Sleep(" + U(ms) + ")");
  desktop_.SleepFor(ms);
}

std::uint64_t HeadlessOs::TickCount() {
  Log("GetTickCount64()");
  return desktop_.Now();
}

os::LocalTime HeadlessOs::GetLocalTime() {
  Log("GetLocalTime()");
  const std::uint64_t minutes = (desktop_.clockStartMinutes + desktop_.Now() / 60000) % (24 * 60);
  return {static_cast<int>(minutes / 60), static_cast<int>(minutes % 60)};
}

// --- shell ---------------------------------------------------------------------

void HeadlessOs::ShellExecuteW(os::Hwnd owner, const std::wstring& operation,
                               const std::wstring& file, int showCmd) {
  Log("ShellExecuteW(" + U(owner) + ", " + Q(operation) + ", " + Q(file) + ", " + N(showCmd) + ")");
  if (desktop_.TakeFailure("ShellExecuteW")) return;
  desktop_.shellExecuted.push_back(operation + L"|" + file);
}

void HeadlessOs::ShellExecuteA(os::Hwnd owner, const std::string& operation,
                               const std::string& file, int showCmd) {
  Log("ShellExecuteA(" + U(owner) + ", " + Q(operation) + ", " + Q(file) + ", " + N(showCmd) + ")");
  if (desktop_.TakeFailure("ShellExecuteA")) return;
  desktop_.shellExecuted.push_back(FromUtf8(operation) + L"|" + FromUtf8(file));
}

void HeadlessOs::ShChangeNotify(std::int32_t eventId, std::uint32_t flags) {
  Log("SHChangeNotify(" + N(eventId) + ", " + U(flags) + ")");
  desktop_.shellNotifications.push_back(eventId);
}

bool HeadlessOs::ShellNotifyIcon(std::uint32_t message, const os::TrayIcon& icon) {
  Log("Shell_NotifyIconW(" + U(message) + ", " + U(icon.uID) + ")");
  if (auto e = desktop_.TakeFailure("Shell_NotifyIconW")) return Fail(*e);
  if (!desktop_.taskbarExists) return Fail(sim::kErrorInvalidParameter);
  auto& icons = desktop_.trayIcons;
  const bool present = icons.count(icon.uID) != 0;
  switch (message) {
    case kNimAdd:
      if (present) return Fail(sim::kErrorInvalidParameter);
      icons[icon.uID] = icon;
      return true;
    case kNimModify:
      if (!present) return Fail(sim::kErrorInvalidParameter);
      icons[icon.uID] = icon;
      return true;
    case kNimDelete:
      if (!present) return Fail(sim::kErrorInvalidParameter);
      icons.erase(icon.uID);
      return true;
    default:
      return Fail(sim::kErrorInvalidParameter);
  }
}

// --- system --------------------------------------------------------------------

int HeadlessOs::GetSystemMetrics(int index) {
  Log("GetSystemMetrics(" + N(index) + ")");
  const bool aware = ManifestDeclaresDpiAware(desktop_.programManifest);
  const auto seen = [&](int physical) {
    return aware ? physical : VirtualisedMetric(physical, desktop_.dpi);
  };
  if (index == kSmCxScreen) return seen(desktop_.screenWidth);
  if (index == kSmCyScreen) return seen(desktop_.screenHeight);
  return 0;
}

os::Version HeadlessOs::GetVersion() {
  Log("GetVersionExW()");
  return desktop_.version;
}

bool HeadlessOs::SetPriorityClass(std::uint32_t priorityClass) {
  Log("SetPriorityClass(" + U(priorityClass) + ")");
  if (auto e = desktop_.TakeFailure("SetPriorityClass")) return Fail(*e);
  desktop_.priorityClass = priorityClass;
  return true;
}

std::wstring HeadlessOs::GetWindowsDirectory() {
  Log("GetWindowsDirectoryW()");
  return desktop_.windowsDirectory;
}

std::wstring HeadlessOs::GetModuleFileName() {
  Log("GetModuleFileNameW()");
  return desktop_.modulePath;
}

std::vector<std::wstring> HeadlessOs::GetArguments() {
  Log("CommandLineToArgvW()");
  return desktop_.arguments;
}

// --- token ---------------------------------------------------------------------

bool HeadlessOs::OpenProcessToken(std::uint32_t access, os::Handle* token) {
  Log("OpenProcessToken(" + U(access) + ")");
  if (auto e = desktop_.TakeFailure("OpenProcessToken")) return Fail(*e);
  if (desktop_.tokenOpenFails) return Fail(static_cast<std::int32_t>(desktop_.tokenOpenError));
  const os::Handle h = nextToken_;
  nextToken_ += 4;
  tokens_[h] = true;
  ++desktop_.openTokens;
  *token = h;
  return true;
}

bool HeadlessOs::GetTokenInformation(os::Handle token, std::uint32_t infoClass,
                                     std::uint32_t* value) {
  Log("GetTokenInformation(" + U(token) + ", " + U(infoClass) + ")");
  if (auto e = desktop_.TakeFailure("GetTokenInformation")) return Fail(*e);
  if (!tokens_.count(token)) return Fail(sim::kErrorInvalidHandle);
  if (infoClass == kTokenElevationTypeClass) {
    *value = desktop_.elevationType;
  } else if (infoClass == kTokenElevationClass) {
    *value = desktop_.elevated;
  } else {
    return Fail(sim::kErrorInvalidParameter);
  }
  return true;
}

bool HeadlessOs::CloseHandle(os::Handle handle) {
  Log("CloseHandle(" + U(handle) + ")");
  if (!tokens_.erase(handle)) return Fail(sim::kErrorInvalidHandle);
  --desktop_.openTokens;
  return true;
}

std::uint32_t HeadlessOs::GetLastError() {
  Log("GetLastError()");
  return desktop_.lastError;
}

std::wstring HeadlessOs::FormatSystemMessage(std::uint32_t code) {
  Log("FormatMessageW(" + U(code) + ")");
  auto it = desktop_.systemMessages.find(code);
  return it == desktop_.systemMessages.end() ? std::wstring() : it->second;
}

// --- files ---------------------------------------------------------------------

bool HeadlessOs::FileExists(const std::wstring& path) {
  Log("GetFileAttributesW(" + Q(path) + ")");
  // A folder is not a file: the program asks whether it can read one.
  std::error_code ec;
  return std::filesystem::is_regular_file(desktop_.HostPath(path), ec);
}

bool HeadlessOs::FolderExists(const std::wstring& path) {
  // A failed read asks this to name its reason, on the worker too: it only
  // reads the file system, as a job may.
  const bool outer = std::exchange(inWorkerCall_, true);
  const ScopeExit restore([this, outer] { inWorkerCall_ = outer; });
  Log("GetFileAttributesW(" + Q(path) + ")");
  std::error_code ec;
  return std::filesystem::is_directory(desktop_.HostPath(path), ec);
}

std::wstring HeadlessOs::GetFullPathName(const std::wstring& path) {
  Log("GetFullPathNameW(" + Q(path) + ")");
  if (path.empty()) return path;
  std::wstring text = path;
  for (wchar_t& ch : text)
    if (ch == L'/') ch = L'\\';
  const std::wstring& cwd = desktop_.currentDirectory;
  std::wstring prefix;  // the drive, "C:"
  std::wstring rest;
  if (text.size() >= 2 && text[1] == L':') {
    prefix = text.substr(0, 2);
    rest = text.substr(2);
    if (rest.empty() || rest[0] != L'\\') rest = cwd.substr(2) + L"\\" + rest;
  } else if (text.rfind(L"\\\\", 0) == 0) {
    return text;
  } else if (text[0] == L'\\') {
    prefix = cwd.substr(0, 2);
    rest = text;
  } else {
    prefix = cwd.substr(0, 2);
    rest = cwd.substr(2) + L"\\" + text;
  }
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(L'\\', start);
    if (end == std::wstring::npos) end = rest.size();
    const std::wstring part = rest.substr(start, end - start);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring full = prefix;
  for (const std::wstring& part : parts) full += L"\\" + part;
  // A trailing separator stays, as the system keeps it.
  if (parts.empty() || text.back() == L'\\') full += L"\\";
  return full;
}

std::optional<std::vector<std::uint8_t>> HeadlessOs::ReadFile(const std::wstring& path,
                                                              std::uint64_t maxBytes,
                                                              std::wstring* error,
                                                              std::uint64_t* tooLarge) {
  // A call a worker job may make, with those it makes in turn.
  const bool outer = std::exchange(inWorkerCall_, true);
  const ScopeExit restore([this, outer] { inWorkerCall_ = outer; });
  Log("ReadFile(" + Q(path) + ")");
  auto fail = [&](std::int32_t code) -> std::optional<std::vector<std::uint8_t>> {
    Fail(code);
    if (error) *error = FormatSystemMessage(static_cast<std::uint32_t>(code));
    return std::nullopt;
  };
  if (auto e = desktop_.TakeFailure("ReadFile")) return fail(*e);
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) return fail(kErrorAccessDenied);
  if (!std::filesystem::exists(host.parent_path(), ec)) return fail(3);  // path not found
  // Refused from its size alone, as the system's file size is asked first.
  if (const std::uintmax_t size = std::filesystem::file_size(host, ec); !ec && size > maxBytes) {
    if (tooLarge) *tooLarge = size;
    return std::nullopt;
  }
  auto bytes = ReadHostFile(host);
  if (!bytes) return fail(kErrorFileNotFound);
  return bytes;
}

std::optional<std::vector<std::wstring>> HeadlessOs::ListFiles(const std::wstring& folder) {
  Log("FindFirstFileW(" + Q(folder) + ")");
  if (auto e = desktop_.TakeFailure("FindFirstFileW")) return Fail(*e), std::nullopt;
  std::error_code ec;
  const std::filesystem::path host = desktop_.HostPath(folder);
  if (!std::filesystem::is_directory(host, ec)) return Fail(3), std::nullopt;  // path not found
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(host, ec))
    if (entry.is_regular_file(ec)) names.push_back(FromUtf8(entry.path().filename().string()));
  if (ec) return Fail(kErrorAccessDenied), std::nullopt;
  return names;
}

bool HeadlessOs::WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  Log("WriteFile(" + Q(path) + ", " + U(bytes.size()) + ")");
  if (auto e = desktop_.TakeFailure("WriteFile")) return Fail(*e);
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_directory(host.parent_path(), ec)) return Fail(3);  // path not found
  const auto partial = desktop_.TakePartialWrite();
  const std::size_t count = partial ? std::min(partial->bytesWritten, bytes.size()) : bytes.size();
  std::ofstream stream(host, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
  if (!stream) return Fail(kErrorAccessDenied);
  if (partial) return Fail(partial->error);
  return true;
}

bool HeadlessOs::MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) {
  Log("MoveFileExW(" + Q(from) + ", " + Q(to) + ", " + U(flags) + ")");
  if (auto e = desktop_.TakeFailure("MoveFileExW")) return Fail(*e);
  const std::filesystem::path source = desktop_.HostPath(from), target = desktop_.HostPath(to);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return Fail(kErrorFileNotFound);
  if (std::filesystem::is_directory(target, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_directory(target.parent_path(), ec)) return Fail(3);
  if (std::filesystem::exists(target, ec) && !(flags & kMoveFileReplaceExisting))
    return Fail(183);  // already exists
  std::filesystem::rename(source, target, ec);
  if (ec) return Fail(kErrorAccessDenied);
  return true;
}

// --- text ----------------------------------------------------------------------

std::wstring HeadlessOs::MultiByteToWideChar(std::uint32_t codePage,
                                             const std::vector<std::uint8_t>& bytes) {
  Log("MultiByteToWideChar(" + U(codePage) + ", " + U(bytes.size()) + ")");
  if (codePage == kCpAcp) return ini::AnsiToText(bytes);
  if (codePage == kCpUtf8) return ini::Utf8ToText(bytes);
  Fail(sim::kErrorInvalidParameter);
  return {};
}

std::vector<std::uint8_t> HeadlessOs::WideCharToMultiByte(std::uint32_t codePage,
                                                          const std::wstring& text) {
  Log("WideCharToMultiByte(" + U(codePage) + ", " + Q(text) + ")");
  if (codePage == kCpAcp) return ini::TextToAnsi(text);
  if (codePage == kCpUtf8) return ini::TextToUtf8(text);
  Fail(sim::kErrorInvalidParameter);
  return {};
}

// Not logged: a sort asks it thousands of times and it has no effect.
int HeadlessOs::StrCmpLogical(const std::wstring& a, const std::wstring& b) {
  CheckWorkerCall("StrCmpLogicalW");
  return CompareLogically(a, b);
}

gfx::Bitmap32 HeadlessOs::DecodePicture(gfx::PictureFormat format,
                                        const std::vector<std::uint8_t>& bytes) {
  // A call a worker job may make, with those it makes in turn.
  const bool outer = std::exchange(inWorkerCall_, true);
  const ScopeExit restore([this, outer] { inWorkerCall_ = outer; });
  Log(std::string("DecodePicture(\"") + FormatName(format) + "\", " + U(bytes.size()) + ")");
  return DecodePictureBytes(format, bytes);
}

namespace {
class HeadlessWorker final : public os::Worker {
 public:
  HeadlessWorker(Desktop& desktop, HeadlessOs& os) : desktop_(desktop), os_(os) {}
  ~HeadlessWorker() override {
    auto& work = desktop_.work;
    auto mine = [this](const Desktop::WorkItem& w) { return w.worker == this; };
    auto running = std::find_if(work.begin(), work.end(), mine);
    if (running == work.end()) return;
    Desktop::WorkItem item = std::move(*running);
    std::erase_if(work, mine);
    item.run();
  }
  void Run(std::function<void()> job, os::Hwnd notify, std::uint32_t message,
           std::uintptr_t wParam) override {
    desktop_.work.push_back({this, [this, job = std::move(job), notify, message, wParam]() mutable {
                               os_.RunWorkerJob(job);
                               job = nullptr;
                               os_.PostMessage(notify, message, wParam, 0);
                             }});
  }

 private:
  Desktop& desktop_;
  HeadlessOs& os_;
};
}  // namespace

std::unique_ptr<os::Worker> HeadlessOs::CreateWorker() {
  CheckWorkerCall("CreateWorker");
  return std::make_unique<HeadlessWorker>(desktop_, *this);
}

// --- INI -----------------------------------------------------------------------

std::wstring HeadlessOs::GetPrivateProfileString(const std::wstring& section,
                                                 const std::wstring& key,
                                                 const std::wstring& defaultValue,
                                                 const std::wstring& path,
                                                 std::uint32_t bufferChars) {
  Log("GetPrivateProfileStringW(" + Q(section) + ", " + Q(key) + ", " + Q(defaultValue) + ", " +
      Q(path) + ", " + U(bufferChars) + ")");
  std::optional<std::wstring> found;
  if (auto e = desktop_.TakeFailure("GetPrivateProfileStringW")) {
    Fail(*e);
  } else if (auto bytes = ReadHostFile(desktop_.HostPath(path))) {
    found = ini::Lookup(ini::Parse(*bytes), section, key);
  } else {
    Fail(kErrorFileNotFound);
  }
  return ini::ReadResult(found, defaultValue, bufferChars);
}

bool HeadlessOs::WritePrivateProfileString(const std::wstring& section, const std::wstring& key,
                                           const std::wstring& value, const std::wstring& path) {
  Log("WritePrivateProfileStringW(" + Q(section) + ", " + Q(key) + ", " + Q(value) + ", " +
      Q(path) + ")");
  if (auto e = desktop_.TakeFailure("WritePrivateProfileStringW")) return Fail(*e);
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  // The system creates the file but not its folder, and cannot write over a folder.
  if (std::filesystem::is_directory(host, ec)) return Fail(kErrorAccessDenied);
  if (!std::filesystem::is_directory(host.parent_path(), ec)) return Fail(3);
  ini::File file;
  if (auto bytes = ReadHostFile(host)) file = ini::Parse(*bytes);
  // The system leaves the file alone when the key already holds the value.
  if (!ini::Store(file, section, key, value)) return true;
  const std::vector<std::uint8_t> out = ini::Serialize(file);
  std::ofstream stream(host, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!stream) return Fail(kErrorAccessDenied);
  return true;
}

// --- libraries -----------------------------------------------------------------

os::Module HeadlessOs::LoadLibrary(const std::wstring& path) {
  Log("LoadLibraryW(" + Q(path) + ")");
  if (auto e = desktop_.TakeFailure("LoadLibraryW")) return Fail(*e), 0;
  const std::filesystem::path host = desktop_.HostPath(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return Fail(sim::kErrorModNotFound), 0;
  const std::string key = host.string();
  if (!desktop_.libraries.count(key)) return Fail(sim::kErrorBadExeFormat), 0;
  ++desktop_.loadedLibraries;
  for (auto& [module, loaded] : modules_)
    if (loaded.hostPath == key) {
      ++loaded.refs;
      return module;
    }
  const os::Module module = nextModule_;
  nextModule_ += 0x10000;
  modules_[module] = LoadedModule{key, 1};
  return module;
}

std::optional<std::vector<std::uint8_t>> HeadlessOs::ReadResource(os::Module module, int id,
                                                                  const std::wstring& type) {
  Log("FindResourceW(" + U(module) + ", " + N(id) + ", " + Q(type) + ")");
  if (auto e = desktop_.TakeFailure("FindResourceW")) return Fail(*e), std::nullopt;
  auto loaded = modules_.find(module);
  if (loaded == modules_.end()) return Fail(sim::kErrorInvalidHandle), std::nullopt;
  auto lib = desktop_.libraries.find(loaded->second.hostPath);
  if (lib == desktop_.libraries.end()) return Fail(sim::kErrorModNotFound), std::nullopt;
  auto res = lib->second.resources.find({FoldCase(type), id});
  if (res == lib->second.resources.end())
    return Fail(1814), std::nullopt;  // resource name not found
  return res->second;
}

bool HeadlessOs::FreeLibrary(os::Module module) {
  Log("FreeLibrary(" + U(module) + ")");
  auto loaded = modules_.find(module);
  if (loaded == modules_.end()) return Fail(sim::kErrorInvalidHandle);
  --desktop_.loadedLibraries;
  if (--loaded->second.refs == 0) modules_.erase(loaded);
  return true;
}

// --- registry ------------------------------------------------------------------

const HeadlessOs::OpenKey* HeadlessOs::KeyFor(os::Hkey key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : &it->second;
}

std::int32_t HeadlessOs::KeyPath(os::Hkey root, const std::wstring& subKey,
                                 std::wstring* path) const {
  std::wstring base;
  if (root != kHkeyCurrentUser) {
    const OpenKey* parent = KeyFor(root);
    if (!parent) return sim::kErrorInvalidHandle;
    base = parent->path;
  }
  if (!subKey.empty() && subKey[0] == L'\\') return kErrorBadPathname;
  const std::wstring relative = Desktop::RegPathKey(subKey);
  *path = base.empty() ? relative : relative.empty() ? base : base + L"\\" + relative;
  return 0;
}

std::int32_t HeadlessOs::OpenOrCreate(const char* function, os::Hkey root,
                                      const std::wstring& subKey, std::uint32_t access, bool create,
                                      os::Hkey* result) {
  Log(std::string(function) + "(" + U(root) + ", " + Q(subKey) + ", " + U(access) + ")");
  if (auto e = desktop_.TakeFailure(function)) return *e;
  std::wstring path;
  if (const std::int32_t e = KeyPath(root, subKey, &path)) return e;
  auto denies = [&](const std::wstring& p, std::uint32_t bits) {
    auto d = desktop_.regDenied.find(p);
    return d != desktop_.regDenied.end() && (d->second & bits) != 0;
  };
  if (!desktop_.RegKeyExists(path)) {
    if (!create) return kErrorFileNotFound;
    // Each missing key is made in its parent, which must allow that.
    std::wstring existing = path;
    while (!desktop_.RegKeyExists(existing)) {
      const std::size_t cut = existing.rfind(L'\\');
      existing = cut == std::wstring::npos ? std::wstring() : existing.substr(0, cut);
    }
    if (denies(existing, kKeyCreateSubKey) || denies(path, access)) return kErrorAccessDenied;
    desktop_.CreateRegKey(path);
  } else if (denies(path, access)) {
    return kErrorAccessDenied;
  }
  const os::Hkey handle = nextKey_;
  nextKey_ += 4;
  keys_[handle] = OpenKey{path, access};
  ++desktop_.openRegKeys;
  *result = handle;
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegOpenKeyEx(os::Hkey root, const std::wstring& subKey,
                                      std::uint32_t access, os::Hkey* result) {
  return OpenOrCreate("RegOpenKeyExW", root, subKey, access, false, result);
}

std::int32_t HeadlessOs::RegCreateKeyEx(os::Hkey root, const std::wstring& subKey,
                                        std::uint32_t access, os::Hkey* result) {
  return OpenOrCreate("RegCreateKeyExW", root, subKey, access, true, result);
}

std::int32_t HeadlessOs::RegQueryValueEx(os::Hkey key, const std::wstring& name,
                                         std::uint32_t bufferBytes, os::RegValue* value) {
  Log("RegQueryValueExW(" + U(key) + ", " + Q(name) + ", " + U(bufferBytes) + ")");
  if (auto e = desktop_.TakeFailure("RegQueryValueExW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeyQueryValue)) return kErrorAccessDenied;
  // The key may have been deleted meanwhile; its values went with it.
  auto found = desktop_.GetRegValue(open->path, name);
  if (!found) return kErrorFileNotFound;
  if (found->data.size() > bufferBytes) {
    // Like the system: the type is reported, the data is not.
    value->type = found->type;
    value->data.clear();
    return kErrorMoreData;
  }
  *value = *found;
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegSetValueEx(os::Hkey key, const std::wstring& name, std::uint32_t type,
                                       const std::vector<std::uint8_t>& data) {
  Log("RegSetValueExW(" + U(key) + ", " + Q(name) + ", " + U(type) + ", " + U(data.size()) + ")");
  if (auto e = desktop_.TakeFailure("RegSetValueExW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeySetValue)) return kErrorAccessDenied;
  if (!desktop_.RegKeyExists(open->path)) return 1018;  // key marked for deletion
  desktop_.SetRegValue(open->path, name, type, data);
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegDeleteValue(os::Hkey key, const std::wstring& name) {
  Log("RegDeleteValueW(" + U(key) + ", " + Q(name) + ")");
  if (auto e = desktop_.TakeFailure("RegDeleteValueW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeySetValue)) return kErrorAccessDenied;
  if (!desktop_.GetRegValue(open->path, name)) return kErrorFileNotFound;
  desktop_.DeleteRegValue(open->path, name);
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegDeleteKey(os::Hkey root, const std::wstring& subKey) {
  Log("RegDeleteKeyW(" + U(root) + ", " + Q(subKey) + ")");
  if (auto e = desktop_.TakeFailure("RegDeleteKeyW")) return *e;
  std::wstring path;
  if (const std::int32_t e = KeyPath(root, subKey, &path)) return e;
  if (path.empty()) return kErrorAccessDenied;
  if (!desktop_.RegKeyExists(path)) return kErrorFileNotFound;
  // A key with subkeys stays, as the system refuses to delete it.
  auto after = desktop_.regKeys.lower_bound(path + L"\\");
  if (after != desktop_.regKeys.end() && after->first.rfind(path + L"\\", 0) == 0)
    return kErrorAccessDenied;
  constexpr std::uint32_t kDelete = 0x10000;
  auto denied = desktop_.regDenied.find(path);
  if (denied != desktop_.regDenied.end() && (denied->second & kDelete)) return kErrorAccessDenied;
  desktop_.regKeys.erase(path);
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegQueryInfoKey(os::Hkey key, std::uint32_t* subKeys,
                                         std::uint32_t* values) {
  Log("RegQueryInfoKeyW(" + U(key) + ")");
  if (auto e = desktop_.TakeFailure("RegQueryInfoKeyW")) return *e;
  const OpenKey* open = KeyFor(key);
  if (!open) return sim::kErrorInvalidHandle;
  if (!(open->access & kKeyQueryValue)) return kErrorAccessDenied;
  const auto found = desktop_.regKeys.find(open->path);
  if (found == desktop_.regKeys.end()) return kErrorKeyDeleted;
  // Only the direct children count; the map holds every key by its full path.
  std::uint32_t children = 0;
  const std::wstring prefix = open->path + L"\\";
  for (auto it = desktop_.regKeys.lower_bound(prefix);
       it != desktop_.regKeys.end() && it->first.rfind(prefix, 0) == 0; ++it)
    if (it->first.find(L'\\', prefix.size()) == std::wstring::npos) ++children;
  *subKeys = children;
  *values = static_cast<std::uint32_t>(found->second.values.size());
  return kErrorSuccess;
}

std::int32_t HeadlessOs::RegCloseKey(os::Hkey key) {
  Log("RegCloseKey(" + U(key) + ")");
  if (!keys_.erase(key)) return sim::kErrorInvalidHandle;
  --desktop_.openRegKeys;
  return kErrorSuccess;
}

}  // namespace veltrane::headless
