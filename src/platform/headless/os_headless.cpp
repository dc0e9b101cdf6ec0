// The OS boundary over a simulated desktop: what every call shares, the call
// log and the last error. The calls themselves live in the os_headless_*.cpp
// files, one for each section of the boundary.
#include "platform/headless/os_headless.h"

#include <utility>

namespace veltrane::headless {

HeadlessOs::HeadlessOs(Desktop& desktop) : desktop_(desktop) {}

void HeadlessOs::Log(std::string text) {
  CheckWorkerCall(text);
  desktop_.LogCall(std::move(text));
}

bool HeadlessOs::Fail(std::int32_t error) {
  desktop_.lastError = static_cast<std::uint32_t>(error);
  return false;
}

}  // namespace veltrane::headless
