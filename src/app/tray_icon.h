// The notification-area icon: its record, its tip, the one-off balloon and
// the icon's return when the taskbar is created anew.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os.h"

namespace veltrane::app {

class TrayIcon {
 public:
  explicit TrayIcon(os::Os& os) : os_(os) {}

  // Learns the message the shell sends when the taskbar is (re)created.
  void RegisterTaskbarCreated();
  std::uint32_t TaskbarCreatedMessage() const { return taskbarCreated_; }

  // Puts the icon in the notification area; its clicks come to `window` as
  // `callbackMessage`.
  void Add(os::Hwnd window, std::uint32_t callbackMessage);
  // Takes the icon away, when it was ever added.
  void Remove();
  bool Added() const { return record_.uID != 0; }

  // Every window message passes here: after "TaskbarCreated" the icon is
  // added again. The message still takes its ordinary course.
  void OnMessage(std::uint32_t msg);

  // Shows `tip` on the icon, unless it shows it already or is not there.
  void SetTip(const std::wstring& tip);
  // A balloon from the icon saying `text` once under `title`.
  void ShowBalloon(const std::wstring& title, const std::wstring& text);

 private:
  os::Os& os_;
  std::uint32_t taskbarCreated_ = 0;
  os::TrayIcon record_;
};

}  // namespace veltrane::app
