#include "app/shell_watch.h"

#include <utility>

#include "platform/gfx/stretch.h"

namespace veltrane::app {

ShellWatch::ShellWatch(os::Os& os, Host& host, background::StartScreenClasses classes,
                       std::uint32_t createdMessage)
    : os_(os), host_(host), classes_(classes), createdMessage_(createdMessage) {}

void ShellWatch::Start() {
  // Windows and Wine both hand the creation of another process's window to
  // an out-of-context hook, so the late launcher needs no retry after
  // start-up, and nothing runs while no window is made. On a system that
  // refused the hook, "TaskbarCreated" is left: Explorer broadcasts it when
  // it makes its taskbar at log-on as after a restart. A launcher made
  // between the start-up's apply and the hook is seen by the look right
  // after it.
  hearsNewWindows_ = os_.WatchWindowsCreated(host_.Window(), createdMessage_);
  Look();
}

void ShellWatch::Push(gfx::Bitmap32 onScreen) {
  content_ = Content::Picture;
  picture_ = std::move(onScreen);
  seen_ = background::PushToStartScreen(os_, classes_, picture_, host_.LauncherOpacity());
}

void ShellWatch::Clear() {
  content_ = Content::Cleared;
  picture_ = gfx::Bitmap32();
  tilesSinceClear_ = false;
  seen_ = background::ClearStartScreen(os_, classes_, host_.LauncherOpacity());
}

void ShellWatch::TilesOpacityChosen() {
  tilesChosen_ = true;
  tilesSinceClear_ = content_ == Content::Cleared;
}

bool ShellWatch::OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::uint32_t taskbarCreated) {
  if (msg == createdMessage_) {
    Look();
    return true;
  }
  if (taskbarCreated != 0 && msg == taskbarCreated) Look();
  if (msg == os::win::kWmPowerBroadcast &&
      (wParam == os::win::kPbtApmResumeAutomatic || wParam == os::win::kPbtApmResumeSuspend))
    host_.MachineResumed();
  return false;
}

void ShellWatch::Look() {
  const os::Hwnd launcher = background::FindLauncher(os_, classes_);
  if (launcher != seen_.launcher) {
    seen_ = {launcher, 0};
    if (launcher == 0) return;
    seen_.tiles = background::FindTileSurface(os_, classes_, launcher);
    PutBack();
    return;
  }
  if (launcher == 0) return;
  // The shell may make the tile surface after the launcher was seen.
  const os::Hwnd tiles = background::FindTileSurface(os_, classes_, launcher);
  if (tiles == seen_.tiles) return;
  seen_.tiles = tiles;
  if (tiles != 0 && TilesWanted()) host_.PutTilesOpacityBack();
}

bool ShellWatch::TilesWanted() const {
  return tilesChosen_ && (content_ != Content::Cleared || tilesSinceClear_);
}

void ShellWatch::PutBack() {
  // The order of the start-up's restore: the bars, then the picture. A
  // clear takes the tiles' style off, so the tiles come after it.
  if (launcherChosen_) host_.PutLauncherOpacityBack();
  if (content_ == Content::Picture) {
    // The screen changed size since the picture was applied, with nothing in
    // the view to apply again: the same picture stretched to the screen
    // rather than a bitmap the screen shows only part of.
    const int width = os_.GetSystemMetrics(os::win::kSmCxScreen);
    const int height = os_.GetSystemMetrics(os::win::kSmCyScreen);
    if (width > 0 && height > 0 && (picture_.Width() != width || picture_.Height() != height)) {
      gfx::Bitmap32 fitted(width, height);
      gfx::StretchNearest(fitted, {0, 0, width, height}, picture_,
                          {0, 0, picture_.Width(), picture_.Height()});
      picture_ = std::move(fitted);
    }
    background::PushToStartScreen(os_, classes_, picture_, host_.LauncherOpacity());
  } else if (content_ == Content::Cleared)
    background::ClearStartScreen(os_, classes_, host_.LauncherOpacity());
  if (TilesWanted()) host_.PutTilesOpacityBack();
}

}  // namespace veltrane::app
