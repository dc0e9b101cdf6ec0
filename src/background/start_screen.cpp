#include "background/start_screen.h"

#include "shell/contract.h"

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
          const os::Blend& blend) {
  if (os.UpdateLayeredWindow(launcher, width, height, source, blend, os::win::kUlwAlpha)) return;
  SetLayeredStyle(os, launcher, false);
  SetLayeredStyle(os, launcher, true);
  os.UpdateLayeredWindow(launcher, width, height, source, blend, os::win::kUlwAlpha);
}
}  // namespace

os::Hwnd FindLauncher(os::Os& os) { return os.FindWindow(std::wstring(shell::kLauncherClass)); }

os::Hwnd FindTileSurface(os::Os& os, os::Hwnd launcher) {
  return os.FindChildWindow(launcher, std::wstring(shell::kTileSurfaceClass));
}

void SetLayeredStyle(os::Os& os, os::Hwnd hwnd, bool layered) {
  const auto style = static_cast<std::uint32_t>(os.GetWindowLong(hwnd, os::win::kGwlExStyle));
  const std::uint32_t next =
      layered ? (style | os::win::kWsExLayered) : (style & ~os::win::kWsExLayered);
  os.SetWindowLong(hwnd, os::win::kGwlExStyle, static_cast<std::int32_t>(next));
}

void ApplyToStartScreen(os::Os& os, const gfx::Bitmap32& bitmap, bool clear, std::uint8_t opacity) {
  const os::Hwnd launcher = FindLauncher(os);
  if (launcher == 0) return;
  const os::Hwnd tiles = FindTileSurface(os, launcher);
  // Only the constant opacity counts: the picture's own alpha is ignored.
  const os::Blend blend{0, 0, opacity, 0};
  if (!clear) {
    Push(os, launcher, bitmap.Width(), bitmap.Height(), bitmap, blend);
    return;
  }
  const gfx::Bitmap32 blank(os.GetSystemMetrics(os::win::kSmCxScreen),
                            os.GetSystemMetrics(os::win::kSmCyScreen), 0);
  Push(os, launcher, os.GetSystemMetrics(os::win::kSmCxScreen),
       os.GetSystemMetrics(os::win::kSmCyScreen), blank, blend);
  if (tiles != 0) SetLayeredStyle(os, tiles, false);
}

std::wstring StartScreenOpacityChanged(os::Os& os, int position) {
  if (const os::Hwnd launcher = FindLauncher(os)) {
    SetLayeredStyle(os, launcher, true);
    SetAlpha(os, launcher, position);
  }
  return std::to_wstring(position);
}

std::optional<std::wstring> TilesOpacityChanged(os::Os& os, int position, int maximum) {
  const os::Hwnd launcher = FindLauncher(os);
  if (launcher == 0) return std::nullopt;
  const os::Hwnd tiles = FindTileSurface(os, launcher);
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
