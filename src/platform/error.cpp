/*
 * Two string helpers that prepare message text for the user.
 */
#include "platform/error.h"

namespace veltrane {

std::wstring TrimSystemText(std::wstring text) {
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

std::wstring Format(const std::wstring& pattern, const std::wstring& value) {
  std::wstring out = pattern;
  // Without a "%s" the pattern comes back unchanged and `value` is dropped.
  if (auto at = out.find(L"%s"); at != std::wstring::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace veltrane
