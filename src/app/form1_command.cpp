// Commands from outside the window: a picture or "-next" on the command line
// or handed over by a second copy (the Explorer verb starts one).
#include "app/form1.h"

namespace veltrane::app {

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

}  // namespace veltrane::app
