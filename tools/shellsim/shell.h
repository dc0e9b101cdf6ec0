#pragma once

#include <windows.h>

namespace shellsim {

struct ShellOptions {
  // How long the search pane stays up unless Escape closes it first.
  UINT searchPaneMs = 5000;
  // Either route can be switched off to find out which one a system honours.
  bool useHook = true;
  bool useHotKey = true;
  // Off: the shell starts without its launcher, as at a log-on where
  // programs start first, and makes it when asked (--add-launcher).
  bool launcherAtStart = true;
};

// Runs the simulated Start Screen until its launcher window is closed.
// Returns the process exit code.
int RunShell(HINSTANCE instance, const ShellOptions& options);

}  // namespace shellsim
