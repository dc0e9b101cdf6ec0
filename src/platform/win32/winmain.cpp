// The program's entry point: hands over to the portable program at once. The
// system libraries start only once the single-instance check has passed
// (Win32Ui::PrepareApplication), so a refused second copy sets nothing up.
// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on

#include "app/program.h"
#include "platform/win32/os_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  veltrane::win32::Win32Os os;
  veltrane::win32::Win32Ui ui;
  return veltrane::app::RunProgram(os, ui);
}
