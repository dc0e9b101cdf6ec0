#pragma once

#include <string>

namespace shellsim {

// Commands run as a second process against the running shell.

// Writes key=value lines describing the shell's windows as another process
// sees them. Returns 0 when a shell runs, 2 when none does (the file then says
// running=0), 1 when the file cannot be written.
int WriteReport(const std::wstring& path);

// Waits until the shell runs (with its launcher, unless it started without
// one). Returns 0, or 2 on timeout.
int WaitForShell(unsigned timeoutMs);

// Closes the running shell and waits for its window to go. Returns 0, or 2
// when no shell runs, or 1 when it did not close in time.
int QuitShell(unsigned timeoutMs);

// Brings the Start Screen to the front; `forTaskList` records it as the
// system's SC_TASKLIST rather than a --show-start. Returns 0, or 2 when no
// shell runs.
int ShowStartScreen(bool forTaskList);

// Asks the running shell to make its launcher (one that started without it)
// or to restart. Returns 0 once the launcher is there, 2 when no shell runs,
// 1 when the shell did not answer.
int AskControl(unsigned command);

}  // namespace shellsim
