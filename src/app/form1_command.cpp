// Commands from outside the window: a picture or "-next" on the command line
// or handed over by a second copy, and the Explorer verb that starts one.
#include "app/explorer_verb.h"
#include "app/form1.h"
#include "background/picture_file.h"
#include "background/settings_file.h"
#include "platform/error.h"

namespace veltrane::app {

namespace {
std::wstring VerbRefusedNote(const std::wstring& reason) {
  return L"Explorer's picture menu was not changed: " + reason;
}
}  // namespace

void TForm1::QueueCommand(Command command) { intake_.CommandArrived(std::move(command)); }

HandoverAnswer TForm1::CopyDataReceived(std::uintptr_t tag, std::span<const std::uint8_t> data) {
  const std::optional<Command> command = DecodeHandover(tag, data);
  // A window that ends, or whose start-up ended early, would never run it.
  if (!command || closing_ || !intake_.TakesCommands()) return HandoverAnswer::Refused;
  // Gathered now, it would go unrun should the start-up still end early:
  // the sender asks again once the window is complete.
  if (!intake_.Opened()) return HandoverAnswer::NotReady;
  QueueCommand(*command);
  return HandoverAnswer::Taken;
}

void TForm1::StartUpExplorerVerb() {
  const background::SettingsFile file(Os());
  if (file.Read(background::key::kExplorerVerb) != 1) return;
  // Portable: the program may have moved since the verb was written.
  const std::wstring program = Os().GetModuleFileName();
  const std::vector<std::wstring> extensions = background::PictureExtensions();
  try {
    if (!ExplorerVerbIsCurrent(Os(), program, extensions))
      AddExplorerVerb(Os(), program, extensions);
    ExplorerVerb = true;
  } catch (const Error& e) {
    ShowStatus(VerbRefusedNote(e.Message()));
  }
}

void TForm1::ExplorerVerbClick() {
  const std::vector<std::wstring> extensions = background::PictureExtensions();
  try {
    if (ExplorerVerb)
      RemoveExplorerVerb(Os(), extensions);
    else
      AddExplorerVerb(Os(), Os().GetModuleFileName(), extensions);
  } catch (const Error& e) {
    // Added: nothing of it stays, so the tick stays off. Removed: some keys
    // stay, so the tick stays on and the user can try again.
    ShowStatus(VerbRefusedNote(e.Message()));
    return;
  }
  ExplorerVerb = !ExplorerVerb;
  background::SettingsFile file(Os());
  file.Write(background::key::kExplorerVerb, ExplorerVerb ? 1 : 0);
}

}  // namespace veltrane::app
