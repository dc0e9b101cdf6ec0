#include "app/program.h"

#include "app/config.h"
#include "app/form1.h"

namespace veltrane::app {

int RunProgram(os::Os& os, ui::Backend& ui) {
  // One copy only: a running copy's window carries our class name, hidden or not.
  if (os.FindWindow(std::wstring(kMainWindowClass)) != 0) {
    ui.MessageBox(nullptr, ui::MessageKind::Information,
                  L"Application is already running in systray.", std::wstring(kApplicationTitle));
    return 0;
  }
  ui.SetVisualStyle(L"Light");
  TForm1 form(os, ui);
  ui.RunMessageLoop(form, form.ShowOnRun());
  return 0;
}

}  // namespace veltrane::app
