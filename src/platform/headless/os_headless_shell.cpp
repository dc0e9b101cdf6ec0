// The shell: what it was asked to open, its change notices and the tray icons.
#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/headless/text.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

}  // namespace

// Records shell requests on the desktop and launches nothing itself. The wide and narrow open
// calls feed one list, shellExecuted, while change notices go to a list of their own. Tray icons
// are held by uID in trayIcons, where an icon must be added before it can be modified or deleted.
// Calls are logged first, so one that then fails still appears in the log.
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
  // Converted to wide text so that both variants leave the same form: open and a.txt become
  // open|a.txt.
  desktop_.shellExecuted.push_back(FromUtf8(operation) + L"|" + FromUtf8(file));
}

void HeadlessOs::ShChangeNotify(std::int32_t eventId, std::uint32_t flags) {
  Log("SHChangeNotify(" + N(eventId) + ", " + U(flags) + ")");
  // Only the event id is kept; the flags appear in the log alone.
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
      // The stored icon is replaced whole, so fields are not merged with the earlier ones.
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

}  // namespace veltrane::headless
