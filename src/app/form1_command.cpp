// Commands from outside the window: a picture or "-next" on the command line
// or handed over by a second copy (the Explorer verb starts one).
#include "app/form1.h"

namespace veltrane::app {

void TForm1::QueueCommand(Command command) { intake_.CommandArrived(std::move(command)); }

bool TForm1::CopyDataReceived(std::uintptr_t tag, std::span<const std::uint8_t> data) {
  const std::optional<Command> command = DecodeHandover(tag, data);
  if (!command || !intake_.TakesCommands()) return false;
  QueueCommand(*command);
  return true;
}

}  // namespace veltrane::app
