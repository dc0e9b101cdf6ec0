#include "app/program.h"

#include "app/config.h"
#include "app/form1.h"
#include "platform/error.h"

namespace veltrane::app {

int RunProgram(os::Os& os, ui::Backend& ui) {
  // One copy only: a running copy's window carries our class name, hidden or not.
  if (os.FindWindow(std::wstring(kMainWindowClass)) != 0) {
    ui.MessageBox(nullptr, ui::MessageKind::Information,
                  L"Application is already running in systray.", std::wstring(kApplicationTitle));
    return 0;
  }
  ui.PrepareApplication();
  ui.SetVisualStyle(L"Light");
  // Whatever escapes the window's own handling still reaches the user rather
  // than ending the process without a word.
  ReportingErrors(
      [&] {
        TForm1 form(os, ui);
        ui.RunMessageLoop(form, form.ShowOnRun());
      },
      [&](const std::wstring& message) {
        ui.MessageBox(nullptr, ui::MessageKind::Error, ErrorDisplayText(message),
                      std::wstring(kApplicationTitle));
      });
  return 0;
}

}  // namespace veltrane::app
