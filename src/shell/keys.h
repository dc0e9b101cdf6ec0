// Driving the shell the way a user would: key combinations injected into the
// system's keyboard input, and the system command that shows the Start Screen.
// The pauses block the calling (GUI) thread, so two sequences never interleave.
#pragma once

#include "platform/os.h"

namespace veltrane::shell {

// Posts WM_SYSCOMMAND / SC_TASKLIST to the program's own window; the default
// window procedure brings up the Start Screen once the message is handled.
void OpenStartScreen(os::Os& os, os::Hwnd mainWindow);

void PressWinQ(os::Os& os);   // 570 ms
void PressWinI(os::Os& os);   // 220 ms
void PressEnd(os::Os& os);    // 110 ms
void PressEnter(os::Os& os);  // 200 ms

}  // namespace veltrane::shell
