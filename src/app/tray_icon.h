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
  // `callbackMessage`. The shell may refuse it (no taskbar yet at log-on):
  // the icon then counts as not there, and comes with "TaskbarCreated" or
  // the next tip or balloon.
  void Add(os::Hwnd window, std::uint32_t callbackMessage);
  // Takes the icon away, when the shell has it.
  void Remove();
  bool Added() const { return added_; }

  // Every window message passes here: after "TaskbarCreated" the icon is
  // added again, with the tip it showed. The message still takes its
  // ordinary course.
  void OnMessage(std::uint32_t msg);

  // Shows `tip` on the icon, unless it shows it already; kept for the icon's
  // return when it is not there.
  void SetTip(const std::wstring& tip);
  // A balloon from the icon saying `text` once under `title`; false when no
  // icon could show it.
  bool ShowBalloon(const std::wstring& title, const std::wstring& text);

 private:
  // NIM_ADD again with the record as it stands; an icon the shell still
  // has answers a modification.
  void AddAgain();
  // NIM_MODIFY with `record`; an icon the shell lost is added again first.
  bool Modify(const os::TrayIcon& record);

  os::Os& os_;
  std::uint32_t taskbarCreated_ = 0;
  os::TrayIcon record_;
  bool added_ = false;
};

}  // namespace veltrane::app
