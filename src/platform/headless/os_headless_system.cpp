// The clock, the system's own answers (metrics, version, folders, arguments)
// and the process token with its last error.
#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/manifest.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

}  // namespace

// --- time ----------------------------------------------------------------------

void HeadlessOs::Sleep(std::uint32_t ms) {
  // Logging comes first here as in the other calls: Log also runs CheckWorkerCall, so a worker job
  // that may not make this call is stopped before it has any effect.
  Log("Sleep(" + U(ms) + ")");
  desktop_.SleepFor(ms);
}

std::uint64_t HeadlessOs::TickCount() {
  Log("GetTickCount64()");
  return desktop_.Now();
}

os::LocalTime HeadlessOs::GetLocalTime() {
  Log("GetLocalTime()");
  // Wraps at midnight: a start of 1430 with 1,200,000 ms gone gives 1450 % 1440 = 10, so 00:10.
  // The start is in whole minutes, so the seconds come from Now() alone and still roll over
  // together with the minute.
  const std::uint64_t minutes = (desktop_.clockStartMinutes + desktop_.Now() / 60000) % (24 * 60);
  return {static_cast<int>(minutes / 60), static_cast<int>(minutes % 60),
          static_cast<int>(desktop_.Now() / 1000 % 60)};
}

// --- system --------------------------------------------------------------------

int HeadlessOs::GetSystemMetrics(int index) {
  Log("GetSystemMetrics(" + N(index) + ")");
  const bool aware = ManifestDeclaresDpiAware(desktop_.programManifest);
  // A program whose manifest does not declare DPI awareness is told a size adjusted for the
  // desktop's dpi, not the physical one.
  const auto seen = [&](int physical) {
    return aware ? physical : VirtualisedMetric(physical, desktop_.dpi);
  };
  if (index == kSmCxScreen) return seen(desktop_.screenWidth);
  if (index == kSmCyScreen) return seen(desktop_.screenHeight);
  // Any other index answers 0 and leaves the last error as it was.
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
  // Unlike a failure taken above, this flag is not cleared here, so opens keep failing while it is
  // set. Either way *token stays unwritten.
  if (desktop_.tokenOpenFails) return Fail(static_cast<std::int32_t>(desktop_.tokenOpenError));
  const os::Handle h = nextToken_;
  // Numbers go up and are not handed out again on close (0x400, then 0x404), so a stale handle
  // cannot match a newer token.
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
  // The handle is checked before the class, so a closed token with an unknown class reports the
  // invalid handle.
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
  // erase returns how many entries went, so a second close of one handle fails and openTokens
  // drops just once per open.
  if (!tokens_.erase(handle)) return Fail(sim::kErrorInvalidHandle);
  --desktop_.openTokens;
  return true;
}

std::uint32_t HeadlessOs::GetLastError() {
  Log("GetLastError()");
  // Held by the desktop, so shared by each HeadlessOs on it. Successful calls here do not reset
  // it, so it means something only right after a failure.
  return desktop_.lastError;
}

std::wstring HeadlessOs::FormatSystemMessage(std::uint32_t code) {
  Log("FormatMessageW(" + U(code) + ")");
  // A code without a message gives an empty text. ReadFile calls this for its error text, on a
  // worker too, while inWorkerCall_ is set.
  auto it = desktop_.systemMessages.find(code);
  return it == desktop_.systemMessages.end() ? std::wstring() : it->second;
}

}  // namespace veltrane::headless
