#include "app/tray_icon.h"

#include "app/product_names.h"

namespace veltrane::app {

namespace {
constexpr std::uint32_t kTrayIconId = 100;
// NIF_MESSAGE | NIF_ICON | NIF_TIP: the record's callback message, icon and
// tip are valid, and only they. Any other flag would make the shell read a
// field we leave empty (a balloon, a state, a GUID) as meant.
constexpr std::uint32_t kTrayFlags = 7;
// The tray record's size tells the shell which fields it carries: the full
// record (with guidItem and hBalloonIcon) from Vista on, the one before it
// otherwise. Pointers and handles make it larger in a 64-bit program, and the
// shell refuses a size that matches neither.
constexpr bool k64Bit = sizeof(void*) == 8;
constexpr std::uint32_t kFullRecordSize = k64Bit ? 976 : 956;
constexpr std::uint32_t kLegacyRecordSize = k64Bit ? 952 : 936;
}  // namespace

void TrayIcon::RegisterTaskbarCreated() {
  taskbarCreated_ = os_.RegisterWindowMessage(L"TaskbarCreated");
}

void TrayIcon::Add(os::Hwnd window, std::uint32_t callbackMessage) {
  record_.cbSize = os_.GetVersion().major >= 6 ? kFullRecordSize : kLegacyRecordSize;
  record_.hwnd = window;
  record_.uID = kTrayIconId;
  record_.uFlags = kTrayFlags;
  record_.uCallbackMessage = callbackMessage;
  record_.hasIcon = true;
  record_.tip = kTrayTitle;
  added_ = os_.ShellNotifyIcon(os::win::kNimAdd, record_);
}

void TrayIcon::Remove() {
  if (added_) os_.ShellNotifyIcon(os::win::kNimDelete, record_);
  added_ = false;
}

void TrayIcon::AddAgain() {
  added_ = os_.ShellNotifyIcon(os::win::kNimAdd, record_) ||
           os_.ShellNotifyIcon(os::win::kNimModify, record_);
}

bool TrayIcon::Modify(const os::TrayIcon& record) {
  if (added_ && os_.ShellNotifyIcon(os::win::kNimModify, record)) return true;
  added_ = os_.ShellNotifyIcon(os::win::kNimAdd, record_);
  return added_ && os_.ShellNotifyIcon(os::win::kNimModify, record);
}

void TrayIcon::OnMessage(std::uint32_t msg) {
  // Only an icon that was ever meant to be there comes back.
  if (taskbarCreated_ != 0 && msg == taskbarCreated_ && record_.uID != 0) AddAgain();
}

void TrayIcon::SetTip(const std::wstring& tip) {
  if (record_.uID == 0 || (tip == record_.tip && added_)) return;
  record_.tip = tip;
  // An icon added again here already carries the tip.
  if (added_)
    Modify(record_);
  else
    added_ = os_.ShellNotifyIcon(os::win::kNimAdd, record_);
}

bool TrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& text) {
  if (record_.uID == 0) return false;
  // The balloon goes with this one message: the record kept for later ones
  // carries none.
  os::TrayIcon balloon = record_;
  balloon.uFlags |= os::win::kNifInfo;
  balloon.infoTitle = title;
  balloon.info = text;
  return Modify(balloon);
}

}  // namespace veltrane::app
