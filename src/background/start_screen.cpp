#include "background/start_screen.h"

namespace veltrane::background {

namespace {
// Above this the tiles are hard to see through: the label says so.
constexpr int kDarkAbove = 180;

void SetAlpha(os::Os& os, os::Hwnd hwnd, int alpha) {
  os.SetLayeredWindowAttributes(hwnd, 0, static_cast<std::uint8_t>(alpha), os::win::kLwaAlpha);
}

// Once the opacity bar has given the launcher layered attributes, Windows
// refuses every UpdateLayeredWindow on it until the layered style is taken off
// and put back. The saved picture would then silently never come back at
// start or after a display change, so a refused push renews the style and is
// tried once more; a push that lands the first time changes nothing else.
void Push(os::Os& os, os::Hwnd launcher, int width, int height, const gfx::Bitmap32& source,
          std::uint8_t opacity) {
  // Only the constant opacity counts: the picture's own alpha is ignored.
  const os::Blend blend{0, 0, opacity, 0};
  if (os.UpdateLayeredWindow(launcher, width, height, source, blend, os::win::kUlwAlpha)) return;
  SetLayeredStyle(os, launcher, false);
  SetLayeredStyle(os, launcher, true);
  os.UpdateLayeredWindow(launcher, width, height, source, blend, os::win::kUlwAlpha);
}

// The push and the clear both look the tile surface up before they push,
// though only the clear uses it: the shell sees the same calls from either.
StartScreenWindows FindWindows(os::Os& os, const StartScreenClasses& classes) {
  const os::Hwnd launcher = FindLauncher(os, classes);
  if (launcher == 0) return {0, 0};
  return {launcher, FindTileSurface(os, classes, launcher)};
}
}  // namespace

os::Hwnd FindLauncher(os::Os& os, const StartScreenClasses& classes) {
  return os.FindWindow(std::wstring(classes.launcher));
}

os::Hwnd FindTileSurface(os::Os& os, const StartScreenClasses& classes, os::Hwnd launcher) {
  return os.FindChildWindow(launcher, std::wstring(classes.tileSurface));
}

void SetLayeredStyle(os::Os& os, os::Hwnd hwnd, bool layered) {
  const auto style = static_cast<std::uint32_t>(os.GetWindowLong(hwnd, os::win::kGwlExStyle));
  const std::uint32_t next =
      layered ? (style | os::win::kWsExLayered) : (style & ~os::win::kWsExLayered);
  os.SetWindowLong(hwnd, os::win::kGwlExStyle, static_cast<std::int32_t>(next));
}

StartScreenWindows PushToStartScreen(os::Os& os, const StartScreenClasses& classes,
                                     const gfx::Bitmap32& bitmap, std::uint8_t opacity) {
  const StartScreenWindows windows = FindWindows(os, classes);
  if (windows.launcher == 0) return windows;
  Push(os, windows.launcher, bitmap.Width(), bitmap.Height(), bitmap, opacity);
  return windows;
}

StartScreenWindows ClearStartScreen(os::Os& os, const StartScreenClasses& classes,
                                    std::uint8_t opacity) {
  const StartScreenWindows windows = FindWindows(os, classes);
  if (windows.launcher == 0) return windows;
  const gfx::Bitmap32 blank(os.GetSystemMetrics(os::win::kSmCxScreen),
                            os.GetSystemMetrics(os::win::kSmCyScreen), 0);
  // The size is read again right before the push rather than taken from the
  // blank: should the display change in between, the system refuses a blank
  // that no longer covers the screen instead of leaving part of it bare.
  Push(os, windows.launcher, os.GetSystemMetrics(os::win::kSmCxScreen),
       os.GetSystemMetrics(os::win::kSmCyScreen), blank, opacity);
  if (windows.tiles != 0) SetLayeredStyle(os, windows.tiles, false);
  return windows;
}

std::wstring StartScreenOpacityChanged(os::Os& os, const StartScreenClasses& classes,
                                       int position) {
  if (const os::Hwnd launcher = FindLauncher(os, classes)) {
    SetLayeredStyle(os, launcher, true);
    SetAlpha(os, launcher, position);
  }
  return std::to_wstring(position);
}

std::optional<std::wstring> TilesOpacityChanged(os::Os& os, const StartScreenClasses& classes,
                                                int position, int maximum) {
  const os::Hwnd launcher = FindLauncher(os, classes);
  if (launcher == 0) return std::nullopt;
  const os::Hwnd tiles = FindTileSurface(os, classes, launcher);
  if (tiles == 0) return std::nullopt;
  if (position == maximum) {
    SetLayeredStyle(os, tiles, false);
    return L"OFF";
  }
  SetLayeredStyle(os, tiles, true);
  std::wstring label = position > kDarkAbove ? L"DARK" : std::to_wstring(position);
  SetAlpha(os, tiles, position);
  return label;
}

}  // namespace veltrane::background
