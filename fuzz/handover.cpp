// Any bytes as the record a second copy sends: the running copy either
// refuses them or takes a command that, sent again, gives back exactly the
// same bytes, so nothing it takes is read past the record or half-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrane::app;
  // The record as it arrives, in a buffer of exactly its size.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto command = DecodeHandover(kHandoverTag, std::span<const std::uint8_t>(bytes));
  if (!command) return 0;
  if (command->hidden || (command->action == Command::Action::Picture) == command->picture.empty())
    std::abort();
  if (EncodeHandover(*command) != bytes) std::abort();
  return 0;
}
