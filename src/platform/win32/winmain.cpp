// The program's entry point: starts the system libraries the backends rely
// on and hands over to the portable program.
// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <commctrl.h>
#include <objbase.h>

#include "app/program.h"
#include "platform/win32/os_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&icc);
  // The picture decoders use the system's imaging component.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int exitCode = 0;
  {
    veltrane::win32::Win32Os os;
    veltrane::win32::Win32Ui ui;
    exitCode = veltrane::app::RunProgram(os, ui);
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return exitCode;
}
