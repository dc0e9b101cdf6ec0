#include "app/program.h"

#include "app/command_line.h"
#include "app/form1.h"
#include "app/product_names.h"
#include "platform/error.h"
#include "platform/ui/look.h"

namespace veltrane::app {

namespace {
// Long enough for a running copy busy with a slow step; a hung one is given up
// on at once.
constexpr std::uint32_t kHandoverTimeoutMs = 10000;
// In the session's namespace: one copy per logged-on user's desktop.
constexpr wchar_t kOneCopyMutex[] = L"Local\\Veltrane.OneCopy";
constexpr std::uint32_t kWindowPollMs = 50;
}  // namespace

int RunProgram(os::Os& os, ui::Backend& ui) {
  const ParsedCommandLine parsed = ParseCommandLine(os.GetArguments());
  if (!parsed.command) {
    ui.MessageBox(nullptr, ui::MessageKind::Information, UsageText(parsed.error),
                  std::wstring(kApplicationTitle));
    return 1;
  }
  // One copy only. Copies started together (Explorer starts one per selected
  // picture) all look before any has a window: the first to make the mutex
  // runs. A running copy's window carries our class name, hidden or not; a
  // copy that lost waits for it as long as it would wait for its answer. A
  // picture or -next goes to it to do; with nothing to hand over, or when it
  // does not take the command, this copy says it runs and ends.
  const bool first = os.CreateNamedMutex(kOneCopyMutex);
  os::Hwnd running = os.FindWindow(std::wstring(kMainWindowClass));
  if (!first) {
    for (const std::uint64_t since = os.TickCount();
         running == 0 && os.TickCount() - since < kHandoverTimeoutMs;
         running = os.FindWindow(std::wstring(kMainWindowClass)))
      os.Sleep(kWindowPollMs);
  }
  if (!first || running != 0) {
    Command command = *parsed.command;
    if (command.action == Command::Action::Picture)
      command.picture = os.GetFullPathName(command.picture);
    if (running != 0 && command.action != Command::Action::None &&
        os.SendCopyData(running, kHandoverTag, EncodeHandover(command), kHandoverTimeoutMs))
      return 0;
    ui.MessageBox(nullptr, ui::MessageKind::Information,
                  L"Application is already running in systray.", std::wstring(kApplicationTitle));
    return 0;
  }
  ui.PrepareApplication();
  ui.SetVisualStyle(ui::kLightStyle);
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
