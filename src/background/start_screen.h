// The Start Screen's own windows: the launcher window, whose layered content
// shows behind the tiles, and its tile surface. Both belong to the running
// shell and are looked up anew at every use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"

namespace veltrane::background {

// The class names of those two windows. They are the shell's facts: the
// program hands them down, so that this layer knows no shell of its own.
struct StartScreenClasses {
  std::wstring_view launcher;
  std::wstring_view tileSurface;
};

// The two windows as one lookup found them; 0 for one that was missing.
struct StartScreenWindows {
  os::Hwnd launcher = 0;
  os::Hwnd tiles = 0;
};

os::Hwnd FindLauncher(os::Os& os, const StartScreenClasses& classes);
// The first direct child of the launcher of the tile surface's class.
os::Hwnd FindTileSurface(os::Os& os, const StartScreenClasses& classes, os::Hwnd launcher);

// Sets or clears WS_EX_LAYERED by read-modify-write of the extended style.
void SetLayeredStyle(os::Os& os, os::Hwnd hwnd, bool layered);

// Pushes `bitmap`, at its own size, as the launcher's layered content at
// `opacity`. Nothing happens without a launcher window. A push that Windows
// refuses is made once more after the launcher's layered style has been
// cleared and set again. Gives the windows it found.
StartScreenWindows PushToStartScreen(os::Os& os, const StartScreenClasses& classes,
                                     const gfx::Bitmap32& bitmap, std::uint8_t opacity);

// Takes the custom picture off the Start Screen: pushes a screen-sized
// all-zero picture, as PushToStartScreen pushes, and takes the layered style
// off the tile surface. Gives the windows it found.
StartScreenWindows ClearStartScreen(os::Os& os, const StartScreenClasses& classes,
                                    std::uint8_t opacity);

// The Start Screen opacity bar moved: the label's new text. Makes the
// launcher layered at that alpha when it exists.
std::wstring StartScreenOpacityChanged(os::Os& os, const StartScreenClasses& classes, int position);

// The tiles opacity bar moved: the label's new text, or nothing when the
// Start Screen's windows are missing (the label then keeps its text). At the
// bar's maximum the tiles stop being layered.
std::optional<std::wstring> TilesOpacityChanged(os::Os& os, const StartScreenClasses& classes,
                                                int position, int maximum);

}  // namespace veltrane::background
