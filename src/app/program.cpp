#include "app/program.h"

#include <algorithm>
#include <optional>
#include <vector>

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
// How long a copy with something to hand over keeps trying while the running
// copy is not ready: its window not there yet, its start-up not finished (a
// box there may wait for the user), or no answer in time. Half a minute
// covers a slow start at log-on, when every program comes up at once, and
// never leaves a copy waiting unseen for long.
constexpr std::uint32_t kHandoverPatienceMs = 30000;
// In the session's namespace: one copy per logged-on user's desktop.
constexpr wchar_t kOneCopyMutex[] = L"Local\\Veltrane.OneCopy";
constexpr std::uint32_t kWindowPollMs = 50;

enum class HandedOver { Taken, Refused, NoAnswer };

// Each try looks for the window anew: the one found before may have been a
// copy that was ending.
HandedOver HandOver(os::Os& os, const Command& command) {
  const std::vector<std::uint8_t> record = EncodeHandover(command);
  for (const std::uint64_t since = os.TickCount();; os.Sleep(kWindowPollMs)) {
    const std::uint64_t spent =
        std::min<std::uint64_t>(os.TickCount() - since, kHandoverPatienceMs);
    if (const os::Hwnd running = os.FindWindow(std::wstring(kMainWindowClass))) {
      // Never waiting past the patience for one answer.
      const auto timeout = static_cast<std::uint32_t>(
          std::clamp<std::uint64_t>(kHandoverPatienceMs - spent, 1, kHandoverTimeoutMs));
      const std::optional<std::intptr_t> answer =
          os.SendCopyData(running, kHandoverTag, record, timeout);
      if (answer == static_cast<std::intptr_t>(HandoverAnswer::Taken)) return HandedOver::Taken;
      if (answer && *answer != static_cast<std::intptr_t>(HandoverAnswer::NotReady))
        return HandedOver::Refused;
    }
    if (os.TickCount() - since >= kHandoverPatienceMs) return HandedOver::NoAnswer;
  }
}

std::wstring NotTakenText(const Command& command, HandedOver why) {
  const std::wstring what = command.action == Command::Action::NextPicture
                                ? L"-next"
                                : L"the picture\n" + command.picture;
  return why == HandedOver::Refused
             ? L"Veltrane is already running but did not take " + what
             : L"Veltrane is already running but did not answer in time, so it did not take " +
                   what;
}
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
  // runs. A running copy's window carries our class name, hidden or not. A
  // picture or -next goes to it to do, and this copy ends once it is taken;
  // when it is not, this copy says so. With nothing to hand over, this copy
  // says one runs and ends.
  const bool first = os.CreateNamedMutex(kOneCopyMutex);
  os::Hwnd running = os.FindWindow(std::wstring(kMainWindowClass));
  if (!first || running != 0) {
    Command command = *parsed.command;
    if (command.action == Command::Action::None) {
      // A copy that lost waits for the winner's window as it would for an
      // answer, so that it speaks only once there is one.
      for (const std::uint64_t since = os.TickCount();
           running == 0 && os.TickCount() - since < kHandoverTimeoutMs;
           running = os.FindWindow(std::wstring(kMainWindowClass)))
        os.Sleep(kWindowPollMs);
      ui.MessageBox(nullptr, ui::MessageKind::Information,
                    L"Application is already running in systray.", std::wstring(kApplicationTitle));
      return 0;
    }
    if (command.action == Command::Action::Picture)
      command.picture = os.GetFullPathName(command.picture);
    const HandedOver handed = HandOver(os, command);
    if (handed != HandedOver::Taken)
      ui.MessageBox(nullptr, ui::MessageKind::Warning, NotTakenText(command, handed),
                    std::wstring(kApplicationTitle));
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
