// Named mutexes, which tell copies of the program apart: each HeadlessOs on
// a desktop stands for one process, and what it made goes when it ends.
#include <iterator>

#include "platform/headless/os_headless.h"
#include "platform/headless/text.h"

namespace veltrane::headless {

namespace {
constexpr std::int32_t kErrorAlreadyExists = 183;
}  // namespace

HeadlessOs::~HeadlessOs() {
  std::erase_if(desktop_.namedMutexes, [this](const auto& m) { return m.second == this; });
}

bool HeadlessOs::CreateNamedMutex(const std::wstring& name) {
  Log("CreateMutexW(\"" + ToUtf8(name) + "\")");
  // Made by no one: the caller runs on as if it were the only copy.
  if (auto e = desktop_.TakeFailure("CreateMutexW")) {
    Fail(*e);
    return true;
  }
  if (desktop_.namedMutexes.count(name) != 0) return Fail(kErrorAlreadyExists);
  desktop_.namedMutexes[name] = this;
  return true;
}

}  // namespace veltrane::headless
