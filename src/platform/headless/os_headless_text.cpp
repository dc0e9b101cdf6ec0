// Text in a code page, and the order Explorer sorts names in.
#include "platform/headless/ini.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/headless/text.h"

namespace veltrane::headless {

namespace {

using namespace os::win;

}  // namespace

std::wstring HeadlessOs::MultiByteToWideChar(std::uint32_t codePage,
                                             const std::vector<std::uint8_t>& bytes) {
  Log("MultiByteToWideChar(" + U(codePage) + ", " + U(bytes.size()) + ")");
  if (codePage == kCpAcp) return ini::AnsiToText(bytes);
  if (codePage == kCpUtf8) return ini::Utf8ToText(bytes);
  Fail(sim::kErrorInvalidParameter);
  return {};
}

std::vector<std::uint8_t> HeadlessOs::WideCharToMultiByte(std::uint32_t codePage,
                                                          const std::wstring& text) {
  Log("WideCharToMultiByte(" + U(codePage) + ", " + Q(text) + ")");
  if (codePage == kCpAcp) return ini::TextToAnsi(text);
  if (codePage == kCpUtf8) return ini::TextToUtf8(text);
  Fail(sim::kErrorInvalidParameter);
  return {};
}

// Not logged: a sort asks it thousands of times and it has no effect.
int HeadlessOs::StrCmpLogical(const std::wstring& a, const std::wstring& b) {
  CheckWorkerCall("StrCmpLogicalW");
  return CompareLogically(a, b);
}

}  // namespace veltrane::headless
