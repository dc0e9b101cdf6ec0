// The program from its entry point to the end of the message loop, on any
// backend.
#pragma once

#include "platform/os.h"
#include "platform/ui/ui.h"

namespace veltrane::app {

// Runs the program and returns its exit code.
int RunProgram(os::Os& os, ui::Backend& ui);

}  // namespace veltrane::app
