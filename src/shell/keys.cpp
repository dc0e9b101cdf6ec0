#include "shell/keys.h"

#include <cstdint>
#include <initializer_list>

namespace veltrane::shell {

namespace {

constexpr std::uint8_t kVkLWin = 0x5B;
constexpr std::uint8_t kVkI = 0x49;
constexpr std::uint8_t kVkQ = 0x51;
constexpr std::uint8_t kVkEnd = 0x23;
constexpr std::uint8_t kVkReturn = 0x0D;

struct KeyStep {
  std::uint8_t vk;
  bool release;
  std::uint32_t pauseMs;
};

// The scan code is looked up for each event, as the layout may change.
void Press(os::Os& os, std::initializer_list<KeyStep> steps, bool mapScanCode = true) {
  for (const KeyStep& s : steps) {
    const auto scan =
        mapScanCode ? static_cast<std::uint8_t>(os.MapVirtualKey(s.vk, os::win::kMapVkToVsc)) : 0;
    os.KeybdEvent(s.vk, scan, s.release ? os::win::kKeyEventKeyUp : 0, 0);
    os.Sleep(s.pauseMs);
  }
}

// Win+letter: the letter goes up before the Windows key, which is held at
// least 120 ms so the shell takes the combination.
void PressWinWith(os::Os& os, std::uint8_t letter, std::uint32_t finalPauseMs) {
  Press(os, {{kVkLWin, false, 10},
             {letter, false, 10},
             {letter, true, 100},
             {kVkLWin, true, finalPauseMs}});
}

}  // namespace

void OpenStartScreen(os::Os& os, os::Hwnd mainWindow) {
  os.PostMessage(mainWindow, os::win::kWmSysCommand, os::win::kScTaskList, 0);
}

void PressWinQ(os::Os& os) { PressWinWith(os, kVkQ, 450); }

void PressWinI(os::Os& os) { PressWinWith(os, kVkI, 100); }

void PressEnd(os::Os& os) { Press(os, {{kVkEnd, false, 10}, {kVkEnd, true, 100}}); }

// Enter goes with scan code 0.
void PressEnter(os::Os& os) {
  Press(os, {{kVkReturn, false, 100}, {kVkReturn, true, 100}}, /*mapScanCode=*/false);
}

}  // namespace veltrane::shell
