#include "shell/keys.h"

#include <cstdint>
#include <initializer_list>

namespace veltrane::shell {

namespace {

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
  Press(os, {{os::win::kVkLWin, false, 10},
             {letter, false, 10},
             {letter, true, 100},
             {os::win::kVkLWin, true, finalPauseMs}});
}

}  // namespace

void OpenStartScreen(os::Os& os, os::Hwnd mainWindow) {
  os.PostMessage(mainWindow, os::win::kWmSysCommand, os::win::kScTaskList, 0);
}

void PressWinQ(os::Os& os) { PressWinWith(os, os::win::kVkQ, 450); }

void PressWinI(os::Os& os) { PressWinWith(os, os::win::kVkI, 100); }

void PressEnd(os::Os& os) {
  Press(os, {{os::win::kVkEnd, false, 10}, {os::win::kVkEnd, true, 100}});
}

// Enter goes with scan code 0.
void PressEnter(os::Os& os) {
  Press(os, {{os::win::kVkReturn, false, 100}, {os::win::kVkReturn, true, 100}},
        /*mapScanCode=*/false);
}

}  // namespace veltrane::shell
