#include "app/program.h"

#include "app/command_line.h"
#include "app/config.h"
#include "app/form1.h"
#include "platform/error.h"

namespace veltrane::app {

namespace {
// Long enough for a running copy busy with a slow step; a hung one is given up
// on at once.
constexpr std::uint32_t kHandoverTimeoutMs = 10000;
}  // namespace

int RunProgram(os::Os& os, ui::Backend& ui) {
  const ParsedCommandLine parsed = ParseCommandLine(os.GetArguments());
  if (!parsed.command) {
    ui.MessageBox(nullptr, ui::MessageKind::Information, UsageText(parsed.error),
                  std::wstring(kApplicationTitle));
    return 1;
  }
  // One copy only: a running copy's window carries our class name, hidden or
  // not. A picture or -next goes to it to do; with nothing to hand over, or
  // when it does not take the command, this copy says it runs and ends.
  if (const os::Hwnd running = os.FindWindow(std::wstring(kMainWindowClass)); running != 0) {
    Command command = *parsed.command;
    if (command.action == Command::Action::Picture)
      command.picture = os.GetFullPathName(command.picture);
    if (command.action != Command::Action::None &&
        os.SendCopyData(running, kHandoverTag, EncodeHandover(command), kHandoverTimeoutMs))
      return 0;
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
